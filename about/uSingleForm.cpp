/*
 * Applies the base form before a derived constructor's body runs.
 */
#include "uSingleForm.h"

#include "ui_uSingleForm.h"

TSingleForm::TSingleForm(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TSingleForm>())
{
    ui->setupUi(this);
}

TSingleForm::~TSingleForm() = default;
