#pragma once
// The first bytes by which a picture format announces itself. A file that shows none of them
// may still be a Commodore picture, which has no signature of its own and is told by its
// length (see the workspace's import).

#include <cstddef>
#include <cstdint>

// The bytes a signature needs at most, from the start of the file.
constexpr size_t kSignatureBytes = 16;

// Whether the first n bytes of a file announce a picture format: PNG, JPEG, GIF, BMP, the
// Netpbm family (P1..P7), TIFF, WebP, Photoshop or an X pixmap.
bool hasPictureSignature(const uint8_t* head, size_t n);
