#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

// Every label and button text of `window` that its widget cuts: "name: text (needs N px, has M)",
// one line each; empty when all show whole. A text is measured in the font the widget really
// gets (fontconfig's match: Liberation Sans for Arial and MS Sans Serif), on one line unless the
// label wraps; a button's text must fit the room its style leaves beside the check mark, the
// radio circle, the icon or the push button's margins; every choice of a list, the room its
// style leaves beside the arrow.
inline QStringList ClippedTexts(const QWidget& window)
{
    QStringList clipped;
    const auto report = [&clipped](const QWidget* widget, const QString& text, int needs, int has) {
        if (needs > has)
            clipped << u"%1: \"%2\" (needs %3 px, has %4, font %5)"_s
                           .arg(widget->objectName(), text)
                           .arg(needs)
                           .arg(has)
                           .arg(QFontInfo(widget->font()).family());
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text.isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
            Qt::mightBeRichText(text) || !label->isVisibleTo(&window))
            continue;
        const int margins = 2 * label->margin() + std::max(label->indent(), 0);
        int needs = 0;
        for (const QString& line : text.split(u'\n'))
            needs = std::max(needs, label->fontMetrics().horizontalAdvance(line));
        report(label, text, needs + margins, label->contentsRect().width());
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        const QString text = QString(button->text()).remove(u'&');
        if (text.isEmpty() || !button->isVisibleTo(&window))
            continue;
        if (qobject_cast<const QToolButton*>(button) != nullptr &&
            static_cast<const QToolButton*>(button)->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        int room = button->width();
        if (qobject_cast<const QCheckBox*>(button) != nullptr)
            room = button->style()
                       ->subElementRect(QStyle::SE_CheckBoxContents, &option, button)
                       .width();
        else if (qobject_cast<const QRadioButton*>(button) != nullptr)
            room = button->style()
                       ->subElementRect(QStyle::SE_RadioButtonContents, &option, button)
                       .width();
        else if (qobject_cast<const QPushButton*>(button) != nullptr) {
            room = button->style()
                       ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                       .width();
            if (!button->icon().isNull())
                room -= button->iconSize().width() + 4;
        }
        report(button, text, button->fontMetrics().horizontalAdvance(text), room);
    }
    for (const QComboBox* list : window.findChildren<QComboBox*>()) {
        if (!list->isVisibleTo(&window))
            continue;
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        const int room =
            list->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                .width();
        for (int i = 0; i < list->count(); ++i)
            report(list, list->itemText(i),
                   list->fontMetrics().horizontalAdvance(list->itemText(i)), room);
    }
    return clipped;
}
