#pragma once

#include <string>
#include <system_error>

#include "platform/error.h"

namespace drevlin {

// Our own error kinds as std::error_code, for what still carries one (a
// refusal to read a file, the texts the quarantine reports), so that a kind
// and a system error travel the same way there. ErrorKind::kSystem is no
// code of its own: an Error of that kind is its system error.
const std::error_category& ErrorKindCategory();

inline std::error_code make_error_code(ErrorKind kind) { return {static_cast<int>(kind), ErrorKindCategory()}; }

// The system's error where there is one, else the kind's code.
inline std::error_code CodeOf(const Error& error) {
  return error.kind == ErrorKind::kSystem ? error.system : make_error_code(error.kind);
}

// What CodeOf(error) says: the system's message, or the kind's number
// (never words for a person: the front ends word errors).
inline std::string MessageOf(const Error& error) { return CodeOf(error).message(); }

// An Error from a code: a kind's code gives the kind back.
inline Error ErrorOf(std::error_code code, Operation operation = Operation::kNone, std::string path = {}) {
  if (code.category() == ErrorKindCategory()) {
    return Error::Of(static_cast<ErrorKind>(code.value()), operation, std::move(path));
  }
  return Error::System(code, operation, std::move(path));
}

// Done when `code` is no error, else the Error it says.
inline Status StatusOf(std::error_code code, Operation operation = Operation::kNone, std::string path = {}) {
  if (!code) return {};
  return ErrorOf(code, operation, std::move(path));
}

}  // namespace drevlin

template <>
struct std::is_error_code_enum<drevlin::ErrorKind> : std::true_type {};
