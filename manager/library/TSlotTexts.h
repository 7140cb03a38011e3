#pragma once
// The texts that name a library slot, one per slot A to D (index 0 to 3).
#include "TextKeys.h"

namespace SlotTexts {

inline constexpr Txt::Key kLogInBeforeDownload[] = {
    Txt::LogInBeforeDownloadingLibraryA, Txt::LogInBeforeDownloadingLibraryB,
    Txt::LogInBeforeDownloadingLibraryC, Txt::LogInBeforeDownloadingLibraryD};
inline constexpr Txt::Key kDownloading[] = {Txt::DownloadingLibraryA, Txt::DownloadingLibraryB,
                                            Txt::DownloadingLibraryC, Txt::DownloadingLibraryD};
// "Library A download: %1", the status line while a slot's files come in.
inline constexpr Txt::Key kDownloadStatus[] = {Txt::LibraryADownload, Txt::LibraryBDownload,
                                               Txt::LibraryCDownload, Txt::LibraryDDownload};
inline constexpr Txt::Key kDownloadFailed[] = {Txt::DownloadingLibraryAFailed, Txt::DownloadingLibraryBFailed,
                                               Txt::DownloadingLibraryCFailed,
                                               Txt::DownloadingLibraryDFailed};

inline constexpr Txt::Key kLogInBeforeUpload[] = {
    Txt::LogInBeforeUploadingLibraryA, Txt::LogInBeforeUploadingLibraryB, Txt::LogInBeforeUploadingLibraryC,
    Txt::LogInBeforeUploadingLibraryD};
inline constexpr Txt::Key kUploading[] = {Txt::UploadingLibraryA, Txt::UploadingLibraryB,
                                          Txt::UploadingLibraryC, Txt::UploadingLibraryD};
// The progress box's line while the library is saved into the slot folder and sent.
inline constexpr Txt::Key kUploadWait[] = {Txt::SavingAndUploadingLibraryA, Txt::SavingAndUploadingLibraryB,
                                           Txt::SavingAndUploadingLibraryC, Txt::SavingAndUploadingLibraryD};
// Slot A takes any open library; slots B to D only a switch library.
inline constexpr Txt::Key kUploadNeedsLibrary[] = {
    Txt::NoLibraryIsOpenNothing, Txt::OpenSwitchLibraryBeforeUploadB, Txt::OpenSwitchLibraryBeforeUploadC,
    Txt::OpenSwitchLibraryBeforeUploadD};
inline constexpr Txt::Key kUploadFailed[] = {Txt::UploadingLibraryAFailed, Txt::UploadingLibraryBFailed,
                                             Txt::UploadingLibraryCFailed, Txt::UploadingLibraryDFailed};
// Slots B to D (index 0 to 2): an upload to slot A ends with its read-back check instead.
inline constexpr Txt::Key kUploadedBtoD[] = {Txt::LibraryBUploaded, Txt::LibraryCUploaded,
                                             Txt::LibraryDUploaded};

inline constexpr Txt::Key kLocalOpen[] = {Txt::LocalLibraryAIsOpen, Txt::LocalLibraryBIsOpen,
                                          Txt::LocalLibraryCIsOpen, Txt::LocalLibraryDIsOpen};

} // namespace SlotTexts
