#include "theme/FontResource.h"

JUCE_IMPLEMENT_SINGLETON (FontResource)

FontResource::~FontResource()
{
    clearSingletonInstance();
}
