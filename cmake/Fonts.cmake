# The program's fonts, embedded from Debian's packages (scripts/setup installs them): the eight Open
# Sans faces of fonts-open-sans (Open Sans 1.10) and the icon font of fonts-font-awesome (Font Awesome
# 4.7.0, OpenType with CFF outlines). The program draws only with typefaces made from these bytes, never
# with a font looked up by name, so what is installed on the machine cannot change how it looks.
set(QVX_OPEN_SANS_DIR "/usr/share/fonts/truetype/open-sans" CACHE PATH "Folder of the Open Sans TrueType faces")
set(QVX_ICON_FONT_FILE "/usr/share/fonts/opentype/font-awesome/FontAwesome.otf" CACHE FILEPATH "The Font Awesome 4.7 OpenType file")

set(QVX_FONT_FILES)
foreach(face Light LightItalic Regular Italic Semibold SemiboldItalic Bold BoldItalic)
    list(APPEND QVX_FONT_FILES "${QVX_OPEN_SANS_DIR}/OpenSans-${face}.ttf")
endforeach()
list(APPEND QVX_FONT_FILES "${QVX_ICON_FONT_FILE}")

foreach(fontFile IN LISTS QVX_FONT_FILES)
    if(NOT EXISTS "${fontFile}")
        message(FATAL_ERROR "Font file ${fontFile} is missing: install fonts-open-sans and fonts-font-awesome (scripts/setup does)")
    endif()
endforeach()

juce_add_binary_data(qvx_fonts NAMESPACE QvxFonts HEADER_NAME QvxFonts.h SOURCES ${QVX_FONT_FILES})
set_target_properties(qvx_fonts PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
