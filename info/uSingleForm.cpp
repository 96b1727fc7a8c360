/*
 * Builds a dialog from its generated form class, owned by pointer.
 */
#include "uSingleForm.h"

#include "ui_uSingleForm.h"

TSingleForm::TSingleForm(QWidget* owner) : QDialog(owner), FUi(std::make_unique<Ui::TSingleForm>())
{
    FUi->setupUi(this);
}

TSingleForm::~TSingleForm() = default;
