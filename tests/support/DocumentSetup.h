#pragma once
// Test set-ups of a document through its own operations: pictures painted in memory become
// its source or work image; the import settings changed in place.

#include "support/TestSupport.h"
#include "workspace/Document.h"

namespace testsupport {

// One colour over width x height as the source (not measured) or the work image.
inline DocumentError fillSource(Document& doc, int width, int height, uint8_t y, int8_t u, int8_t v)
{
    CYuvImage picture;
    fillImage(picture, width, height, y, u, v);
    return doc.takeSourcePicture(picture);
}
inline DocumentError fillWork(Document& doc, int width, int height, uint8_t y, int8_t u, int8_t v)
{
    CYuvImage picture;
    fillImage(picture, width, height, y, u, v);
    return doc.replaceWorkImage(picture);
}

// The import settings as change leaves them.
template <class Change>
void changeImportSettings(Document& doc, Change change)
{
    ImportSettings settings = doc.importSettings();
    change(settings);
    doc.setImportSettings(settings);
}

} // namespace testsupport
