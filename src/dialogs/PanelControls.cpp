/*
 * Keeps a panel's widgets by id and reports what happens in its text boxes through two callbacks,
 * one for changed text and one for lost focus. Boxes made by newBox() are wired to both; a widget
 * passed only to add() is just filed for lookup.
 */
#include "dialogs/PanelControls.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

PanelControls::PanelControls(QWidget* panel, Changed changed, Left left)
    : QObject(panel), panel_(panel), changed_(std::move(changed)), left_(std::move(left))
{
}

QLineEdit* PanelControls::newBox(int id, const char* label, bool digitsOnly)
{
    auto* box = new QLineEdit(panel_);
    box->setAccessibleName(QString::fromLatin1(label));
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
    // The pattern also accepts an empty box, so a number can be cleared before a new one is typed.
    if (digitsOnly)
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    add(id, box);
    box->installEventFilter(this);
    // Every change is told, the panel's own writes too: its rules know to ignore those.
    connect(box, &QLineEdit::textChanged, this, [this, id](const QString& text) { changed_(id, text.toStdString()); });
    return box;
}

QLineEdit* PanelControls::addBox(QGridLayout* grid, int row, int column, int id, const char* label, bool digitsOnly)
{
    QLineEdit* box = newBox(id, label, digitsOnly);
    auto* caption = new QLabel(QString::fromLatin1(label), panel_);
    caption->setBuddy(box);
    grid->addWidget(caption, row, column, Qt::AlignRight);
    grid->addWidget(box, row, column + 1);
    return box;
}

// The object name carries the id, and eventFilter() parses it back to tell which box lost the
// focus. A second widget with the same id replaces the first in the lookup.
void PanelControls::add(int id, QWidget* widget)
{
    widget->setObjectName(QString::number(id));
    controls_[id] = widget;
}

QWidget* PanelControls::control(int id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Writing only on a difference ends the loop in which a change makes the panel show its text
// again. An id without a text box is ignored.
void PanelControls::showText(int id, const std::string& text)
{
    if (auto* box = qobject_cast<QLineEdit*>(control(id)); box && box->text().toStdString() != text)
        box->setText(QString::fromStdString(text));
}

// The callback runs before the box handles the event itself, and the base result lets that
// handling go on.
bool PanelControls::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            left_(box->objectName().toInt());
    return QObject::eventFilter(watched, event);
}
