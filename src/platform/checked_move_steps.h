#pragma once

#include <string_view>
#include <system_error>

#include "platform/checked_move.h"
#include "platform/folder.h"

// What each system's checked_move.cpp does for the moves of checked_move.h,
// its failures as codes (ErrorKind's among them); checked_move.cpp gives
// them back as Status. Only the platform's own files include this.
namespace drevlin::checked_move {

std::error_code Store(const Folder& from, std::string_view name, const FileIdentity& rated, const Folder& store,
                      std::string_view storedName, StoredFile& kept, const MoveSteps& reached);
std::error_code Return(const Folder& store, std::string_view storedName, const StoredFile& kept, const Folder& to,
                       std::string_view name, std::string_view temporary, const MoveSteps& reached);
std::error_code SettleReturned(const Folder& to, std::string_view name, const StoredFile& kept);
std::error_code Settle(const Folder& store, std::string_view storedName, StoredFile& kept);

// Whether `entry` is still the regular file that was rated: ENOENT when it
// is gone, else the kind of what it became.
std::error_code CheckRated(const EntryInfo& entry, const FileIdentity& rated);

}  // namespace drevlin::checked_move
