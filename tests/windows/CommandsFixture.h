#pragma once

#include "TConfigFixture.h"
#include "UMain.h"
#include "uRunCommands.h"
#include "uThreadContainer.h"

#include <optional>

using namespace Qt::StringLiterals;

// A pass of 10 ms instead of a second.
inline constexpr int FastPassMs = 10;
inline const TPacing Fast = TPacing::Scaled(1000 / FastPassMs);

// The main window on settings of the test's own, with the commands on it.
struct TCommandsFixture
{
    explicit TCommandsFixture(const QString& settings) : Settings(settings)
    {
        Main.SetRunPacing(Fast);
        Main.show();
    }

    // Gives the command; its reply is in Reply once it comes.
    void Send(const TRunRequest& request)
    {
        Reply.reset();
        Commands.Execute(request, [this](const TRunReply& reply) { Reply = reply; });
    }
    // The reply of a command answered at once.
    TRunReply Now(const TRunRequest& request)
    {
        Send(request);
        return Reply.value_or(TRunReply{TCommandStatus::BadInput, u"(no reply)"_s});
    }
    QString StatusLineNow() { return StatusLine(Commands.Status()); }

    TConfigFixture Settings;
    TMain Main{*Config};
    TRunCommands Commands{*Config, &Main};
    std::optional<TRunReply> Reply;
};
