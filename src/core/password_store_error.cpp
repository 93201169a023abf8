/*
 * Builds the exception for a password key that cannot be used. The constructor has LogText turn
 * the problem and its path into the English text that what() returns, and stores both values
 * beside it.
 */
#include "core/ports/password_store.h"

#include <string>
#include <utility>

namespace qelv {

namespace {

// The texts for NoFolder, LibraryNotStarted and ProtectionRefused leave the path out, so an empty
// path does not show there.
std::string LogText(PasswordKeyProblem problem, const std::filesystem::path& path) {
    const std::string p = path.string();
    // With no default label, a compiler can warn when a new problem has no text; the return after
    // the switch covers a value that matches no case.
    switch (problem) {
        case PasswordKeyProblem::NoFolder:
            return "No folder for the password key is known";
        case PasswordKeyProblem::LibraryNotStarted:
            return "The encryption library cannot be started";
        case PasswordKeyProblem::FolderUnreadable:
            return "The password key folder " + p + " cannot be read";
        case PasswordKeyProblem::FolderNotPrivate:
            return "The password key folder " + p +
                   " is refused: it is not the user's own private folder";
        case PasswordKeyProblem::FolderNotMade:
            return "The password key folder " + p + " cannot be made";
        case PasswordKeyProblem::KeyUnreadable:
            return "The password key " + p + " cannot be read";
        case PasswordKeyProblem::KeyNotPrivate:
            return "The password key " + p + " is refused: it is not the user's own private file";
        case PasswordKeyProblem::KeyDamaged:
            return "The password key " + p + " is damaged";
        case PasswordKeyProblem::KeyNotMade:
            return "The password key cannot be made in " + p;
        case PasswordKeyProblem::ProtectionRefused:
            return "The system's data protection refused the password";
    }
    return "The password key cannot be used";
}

}  // namespace

// The base is initialized before the members, so LogText reads `path` before it is moved into
// m_path.
PasswordStoreError::PasswordStoreError(PasswordKeyProblem problem, std::filesystem::path path)
    : std::runtime_error(LogText(problem, path)), m_problem(problem), m_path(std::move(path)) {}

}  // namespace qelv
