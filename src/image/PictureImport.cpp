// Placeholder until the import lands.
#include "image/PictureImport.h"
#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "image/YuvImage.h"

const char* importResultText(ImportResult) { return ""; }
PictureInfo CYuvImage::ProbePicture(PictureFile&, const char*, PictureDecoder*, std::string*) { return {}; }
ImportResult CYuvImage::ImportPicture(PictureFile&, CAnalysisData&, const PictureInfo&, const ImportSettings&) { return ImportResult::DecodeFailed; }
