#pragma once
// "Big View": the work image enlarged at the target pixel aspect, in one of four scales.
// The window grows to fit the picture (within the screen) and never shrinks below its first size.

#include "dialogs/ModelDlg.h"

class BigViewDialog;
class CRasterView;
class QComboBox;
class QLineEdit;
class QScrollArea;

class CBigViewDlg : public CModelDlg {
    Q_OBJECT
public:
    explicit CBigViewDlg(BigViewDialog& model, QWidget* parent = nullptr);

    QLineEdit* baseSize() const;
    QLineEdit* pixelAspect() const;
    QLineEdit* displaySize() const;
    QComboBox* scale() const;
    CRasterView* picture() const;
    QSize minimumWindowSize() const { return minSize_; }
    // The most the window may take of its screen, and what that leaves the picture.
    QSize windowRoom() const;
    QSize pictureRoom() const;

protected:
    // A new scale: the window's size for its picture, or the message that it could not be made.
    void afterAction() override;

private:
    BigViewDialog& bigView_;
    QScrollArea* scroll_;
    QSize minSize_;
};
