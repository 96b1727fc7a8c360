#pragma once

// Shows the busy cursor over the whole application while it lives; an error leaving the
// scope cannot leave it set. Does nothing without a graphical application.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool FActive = false;
};
