// Placeholder until the import lands.
#include "platform/QtPictureDecoder.h"

bool QtPictureDecoder::probe(const std::vector<uint8_t>&, int&, int&) { return false; }
DecodeStatus QtPictureDecoder::decode(const std::vector<uint8_t>&, int, int, std::vector<uint8_t>&, int& r) { r = 0; return DecodeStatus::Failed; }
