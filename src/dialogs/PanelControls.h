#pragma once
// What the two panels of "Advanced..." share: their controls by id, labelled boxes that report
// each change and the loss of the focus, and showing a text the panel's rules wrote.

#include <functional>
#include <map>
#include <string>

#include <QObject>

class QGridLayout;
class QLineEdit;
class QWidget;

class PanelControls : public QObject {
public:
    using Changed = std::function<void(int id, const std::string& text)>;
    using Left = std::function<void(int id)>;

    PanelControls(QWidget* panel, Changed changed, Left left);

    // A box named by label, not yet placed.
    QLineEdit* newBox(int id, const char* label, bool digitsOnly = false);
    // A box with its label to the left, at row of grid (columns column and column + 1).
    QLineEdit* addBox(QGridLayout* grid, int row, int column, int id, const char* label, bool digitsOnly = false);
    // Any other control, so that control() finds it.
    void add(int id, QWidget* widget);
    QWidget* control(int id) const;
    // The box shows text (a change the panel itself made).
    void showText(int id, const std::string& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panel_;
    Changed changed_;
    Left left_;
    std::map<int, QWidget*> controls_;
};
