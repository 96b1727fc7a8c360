#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TSingleForm;
}

// The plain dialog window that single-purpose boxes derive from; a descendant replaces its
// description (caption, size, font) with its own.
class TSingleForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSingleForm(QWidget* owner = nullptr);
    ~TSingleForm() override;

private:
    std::unique_ptr<Ui::TSingleForm> ui;
};
