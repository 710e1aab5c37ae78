/*
 * Translates Windows error numbers into portable generic-category codes, so that callers can
 * compare them with std::errc values. An HRESULT that wraps a Win32 error is unwrapped first and
 * then takes the same path. Numbers with no portable counterpart here stay in the system category,
 * unchanged.
 */
#include "platform/win32/system_error.h"

namespace drevlin::win32 {

std::error_code ErrorCodeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_NOT_SAME_DEVICE:
      return std::make_error_code(std::errc::cross_device_link);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    // Another program holds the file: said as "in use", never as a lack of rights.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::make_error_code(std::errc::device_or_resource_busy);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return std::make_error_code(std::errc::invalid_argument);
    // A file named where a folder belongs ("some.exe" given as the folder).
    case ERROR_DIRECTORY:
      return std::make_error_code(std::errc::not_a_directory);
    case ERROR_FILENAME_EXCED_RANGE:
      return std::make_error_code(std::errc::filename_too_long);
    case ERROR_WRITE_PROTECT:
      return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_TOO_MANY_OPEN_FILES:
      return std::make_error_code(std::errc::too_many_files_open);
    case ERROR_DIR_NOT_EMPTY:
      return std::make_error_code(std::errc::directory_not_empty);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return std::make_error_code(std::errc::not_enough_memory);
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      return std::make_error_code(std::errc::io_error);
    // Keeping the number lets message() still give the system's own text. ERROR_SUCCESS lands here
    // too, and its zero value tests as no error.
    default:
      return {static_cast<int>(error), std::system_category()};
  }
}

Error ErrorOfHresult(HRESULT result, Operation operation, std::string path) {
  // HRESULT_CODE takes the low 16 bits, which are a Win32 error only under FACILITY_WIN32:
  // 0x80070005 holds 5, ERROR_ACCESS_DENIED, and becomes permission_denied. 0x80004005 has another
  // facility, so its whole value is kept instead of being misread as error 0x4005.
  const std::error_code code = HRESULT_FACILITY(result) == FACILITY_WIN32
                                   ? ErrorCodeOf(HRESULT_CODE(result))
                                   : std::error_code(static_cast<int>(result), std::system_category());
  return Error::System(code, operation, std::move(path));
}

}  // namespace drevlin::win32
