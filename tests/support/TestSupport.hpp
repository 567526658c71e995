#pragma once
// Small helpers shared by the tests: temporary folders and whole-file reads.
#include <string>

// A fresh folder under the system's temporary folder, removed with its contents
// when the value goes out of scope.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// Names in a folder, sorted, without "." and "..".
std::string listFolder(const std::string& path);

// Changes the current directory for the lifetime of the value.
struct ScopedChdir {
    std::string previous;
    explicit ScopedChdir(const std::string& path);
    ~ScopedChdir();
};
