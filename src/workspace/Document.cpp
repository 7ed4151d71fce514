#include "workspace/Document.h"

Document::Document() = default;

int Document::cacheIndex(VideoChip chip)
{
    switch (chip) {
    case VideoChip::TED: return 0;
    case VideoChip::VIC1: return 1;
    case VideoChip::VIC2: return 2;
    case VideoChip::VDC: return 3;
    }
    return 0;
}
