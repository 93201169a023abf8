/*
 * Ties a folder on disk to the lifetime of an object, so a test should close its files there
 * before that object is destroyed.
 */
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace qelv::test {

// A new empty folder under the system's temporary folder, removed with everything in it.
class TestFolder {
public:
    TestFolder() {
        wchar_t base[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, base);
        static int counter = 0;
        // The process id and tick count tell test runs apart; the counter tells apart folders made
        // by one process within the same tick.
        m_path = std::filesystem::path(base) /
                 (L"qelv-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~TestFolder() {
        // With an error_code a failed removal does not throw out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace qelv::test
