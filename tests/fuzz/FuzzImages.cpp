#include "fuzz/FuzzSupport.h"

#include "core/ImageDecoding.h"

int fuzzImages (const uint8_t* data, size_t size)
{
    const auto declared = ImageDecoding::readDeclaredSize (data, size);
    FUZZ_EXPECT (declared.getPosition().isOrigin() && declared.getWidth() >= 0 && declared.getHeight() >= 0);

    // Decoded whole, at the size its header declares, within the bound; or not at all. (Its cost
    // is bounded too: the fuzz program's -timeout finds an image that costs seconds.)
    const auto image = ImageDecoding::decode (data, size);

    if (image.isValid())
    {
        FUZZ_EXPECT (image.getBounds() == declared);
        FUZZ_EXPECT (image.getWidth() <= ImageDecoding::maxSide && image.getHeight() <= ImageDecoding::maxSide);
    }

    return 0;
}

QVX_FUZZ_ENTRY (fuzzImages)
