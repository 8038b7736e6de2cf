# The one choice of the operating system. Everything that differs by platform asks these
# variables, never the compiler or the system name again:
#   KESTRO_PLATFORM                 the folder of src/platform whose backends the program links
#   KESTRO_NATIVE_FS_LIBRARY        the library of that platform's file system, with its header
#   KESTRO_NATIVE_FS_HEADER         and class KESTRO_NATIVE_FS_CLASS
#   KESTRO_PROGRAM_FOLDERS          the source of the program's folders there (src/app), with the
#   KESTRO_PROGRAM_FOLDERS_LIBRARY  library it uses
macro(kestro_choose_platform folder fsLibrary fsHeader fsClass programFolders foldersLibrary)
    set(KESTRO_PLATFORM ${folder})
    set(KESTRO_NATIVE_FS_LIBRARY ${fsLibrary})
    set(KESTRO_NATIVE_FS_HEADER ${fsHeader})
    set(KESTRO_NATIVE_FS_CLASS ${fsClass})
    set(KESTRO_PROGRAM_FOLDERS ${programFolders})
    set(KESTRO_PROGRAM_FOLDERS_LIBRARY ${foldersLibrary})
endmacro()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    kestro_choose_platform(linux kestro_posix platform/posix/posix_file_system.h
                           posix::PosixFileSystem program_folders.cpp kestro_posix)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    kestro_choose_platform(win32 kestro_win32_fs platform/win32/win32_file_system.h
                           win32::Win32FileSystem program_folders_win32.cpp kestro_win32)
else()
    message(FATAL_ERROR "There are no backends for ${CMAKE_SYSTEM_NAME} yet.")
endif()
