#include "platform/win32/access_list.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/win32/system_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace drevlin::win32 {

namespace {

// One SID from the process token (TokenUser or TokenOwner), copied out.
std::vector<std::uint8_t> TokenSid(TOKEN_INFORMATION_CLASS which) {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  const UniqueHandle token(raw);
  DWORD size = 0;
  ::GetTokenInformation(token.Get(), which, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  if (size == 0 || !::GetTokenInformation(token.Get(), which, buffer.data(), size, &size)) return {};
  // TOKEN_USER and TOKEN_OWNER both begin with the SID's pointer.
  const PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                      : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
  std::vector<std::uint8_t> copy(::GetLengthSid(sid));
  if (!::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid)) return {};
  return copy;
}

std::wstring SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return {};
  std::wstring result(text);
  ::LocalFree(text);
  return result;
}

// The SID of the user this process runs as, as SDDL text; empty when the
// token cannot be read.
std::wstring CallerSidText() {
  std::vector<std::uint8_t> sid = TokenSid(TokenUser);
  return sid.empty() ? std::wstring() : SidText(sid.data());
}

// "DOMAIN\name" of `sid`, else its SID text.
std::string AccountName(PSID sid) {
  wchar_t name[256];
  wchar_t domain[256];
  DWORD nameSize = 256;
  DWORD domainSize = 256;
  SID_NAME_USE use{};
  if (::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) {
    return FromWide(domainSize > 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name));
  }
  return FromWide(SidText(sid));
}

// Rights that change an entry or what a folder holds.
constexpr ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                     WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Whether `sid` may hold write rights without making the entry anyone
// else's: the owner, the system, the administrators, the creator.
bool Trusted(PSID sid, PSID owner) {
  return ::EqualSid(sid, owner) || ::IsWellKnownSid(sid, WinLocalSystemSid) ||
         ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(sid, WinCreatorOwnerSid) ||
         ::IsWellKnownSid(sid, WinCreatorOwnerRightsSid);
}

SecurityDescriptor FromText(const std::wstring& sddl) {
  PSECURITY_DESCRIPTOR made = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &made, nullptr)) {
    return nullptr;
  }
  return SecurityDescriptor(made);
}

}  // namespace

SecurityDescriptor PrivateSecurity(std::uint32_t mode, bool folder) {
  if ((mode & 077) != 0) return nullptr;
  const std::wstring user = CallerSidText();
  if (user.empty()) return nullptr;
  // Read and write (and delete) without execute: a stored program cannot
  // be started from here.
  DWORD rights = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE;
  if ((mode & 0100) != 0) rights = FILE_ALL_ACCESS;
  wchar_t mask[16];
  ::swprintf(mask, 16, L"0x%lx", static_cast<unsigned long>(rights));
  // "P": protected, nothing inherited from above.
  std::wstring sddl = L"D:P(A;" + std::wstring(folder ? L"OICI" : L"") + L";" + mask + L";;;" + user + L")";
  if (folder) sddl += L"(A;OICI;FA;;;SY)";
  return FromText(sddl);
}

std::string AccessListOf(HANDLE handle) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  const SecurityDescriptor owned(descriptor);
  wchar_t* text = nullptr;
  if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &text, nullptr)) {
    return {};
  }
  std::string sddl = FromWide(text);
  ::LocalFree(text);
  return sddl;
}

std::error_code SetAccessList(HANDLE handle, const std::string& sddl) {
  const SecurityDescriptor descriptor = sddl.empty() ? nullptr : FromText(ToWide(sddl));
  if (!descriptor) {
    // None recorded, or a damaged record: what the folder it is in hands
    // down, as any new file there gets.
    ACL empty{};
    if (!::InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return LastErrorCode();
    const DWORD result = ::SetSecurityInfo(handle, SE_FILE_OBJECT,
                                           DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                           nullptr, &empty, nullptr);
    return result == ERROR_SUCCESS ? std::error_code() : ErrorCodeOf(result);
  }
  // Written as recorded, its inherited entries and protection flag kept.
  if (!::SetKernelObjectSecurity(handle, DACL_SECURITY_INFORMATION, descriptor.get())) return LastErrorCode();
  return {};
}

std::error_code SetPrivate(HANDLE handle, std::uint32_t mode, bool folder) {
  const SecurityDescriptor descriptor = PrivateSecurity(mode, folder);
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!descriptor || !::GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) || !present) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  const DWORD result = ::SetSecurityInfo(handle, SE_FILE_OBJECT,
                                         DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, dacl, nullptr);
  return result == ERROR_SUCCESS ? std::error_code() : ErrorCodeOf(result);
}

Ownership OwnershipOfHandle(HANDLE handle, std::error_code& error) {
  Ownership result;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status = ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                         &owner, nullptr, &dacl, nullptr, &descriptor);
  if (status != ERROR_SUCCESS) {
    error = ErrorCodeOf(status);
    return result;
  }
  const SecurityDescriptor owned(descriptor);
  error.clear();
  if (owner == nullptr) {
    result.owner = "(no owner)";
  } else {
    result.owner = AccountName(owner);
    for (const TOKEN_INFORMATION_CLASS which : {TokenUser, TokenOwner}) {
      std::vector<std::uint8_t> mine = TokenSid(which);
      if (!mine.empty() && ::EqualSid(owner, mine.data())) result.ownedByCaller = true;
    }
  }
  if (dacl == nullptr) {
    result.othersMayWrite = true;
    return result;
  }
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    // Callback entries have the same layout as plain ones.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    const PSID sid = &allowed->SidStart;
    if ((allowed->Mask & kWriteRights) != 0 && (owner == nullptr || !Trusted(sid, owner))) {
      result.othersMayWrite = true;
    }
  }
  return result;
}

}  // namespace drevlin::win32
