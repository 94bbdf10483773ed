#pragma once

// The program's own name and version, and the names its update package goes by. The name and the
// version come from the build (CMakeLists.txt), so the window, the data folder, the store's
// "client_version" and the update all agree with the product the build makes.

#if ! defined(QVX_APPLICATION_NAME) || ! defined(QVX_APPLICATION_VERSION)
#error "QVX_APPLICATION_NAME and QVX_APPLICATION_VERSION come from the build (qvx_core's definitions)"
#endif

namespace ProgramInfo
{
/** "QVX Stackard": the window's title, the data folder's name, the name drawn in the header. */
inline constexpr const char* name = QVX_APPLICATION_NAME;

/** "1.0.3": the version the store compares with its client versions. */
inline constexpr const char* version = QVX_APPLICATION_VERSION;

/** The installer cache's folder of the program's own updates (one folder per version inside). */
inline constexpr const char* updateFolderName = QVX_APPLICATION_NAME;

/** The update archive that the store serves, kept in its version folder. */
inline constexpr const char* updateArchiveName = QVX_APPLICATION_NAME " Mac.zip";

/** The installer package inside the update archive. */
inline constexpr const char* updatePackageName = QVX_APPLICATION_NAME ".pkg";

/** The title of the update's questions and warnings. */
inline constexpr const char* updateDialogTitle = QVX_APPLICATION_NAME " update";
} // namespace ProgramInfo
