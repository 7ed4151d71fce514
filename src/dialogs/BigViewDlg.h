#pragma once
// "Big View": the work image enlarged at the target pixel aspect, in one of four scales.
// The window grows to fit the picture (within the screen) and never shrinks below its first size.

#include <QDialog>

#include "image/Raster.h"
#include "workspace/BigViewModel.h"

class CRasterView;
class CYuvImage;
class QComboBox;
class QLineEdit;
class QScrollArea;

class CBigViewDlg : public QDialog {
    Q_OBJECT
public:
    CBigViewDlg(const CYuvImage& image, float yourPixel, float outPixel, QWidget* parent = nullptr);

    const BigViewModel& model() const { return model_; }
    QLineEdit* baseSize() const { return baseSize_; }
    QLineEdit* pixelAspect() const { return pixelAspect_; }
    QLineEdit* displaySize() const { return displaySize_; }
    QComboBox* scale() const { return scale_; }
    CRasterView* picture() const { return picture_; }
    QSize minimumWindowSize() const { return minSize_; }

    // The "Scale" choice: sizes, window and picture for an entry.
    void chooseScale(int entry);

private:
    const CYuvImage& image_;
    BigViewModel model_;
    QSize minSize_;
    Raster bitmap_;
    QLineEdit* baseSize_;
    QLineEdit* pixelAspect_;
    QLineEdit* displaySize_;
    QComboBox* scale_;
    QScrollArea* scroll_;
    CRasterView* picture_;
};
