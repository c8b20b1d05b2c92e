#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace pimoly::server {

struct CommandLine;

// The server's own certificate authority and the certificate it signs for 127.0.0.1 and localhost, for a
// start with neither --cert nor --key. Kept in one folder (ca.pem, ca.key, server.pem, server.key) and
// reused while they are valid, so the authority a player has trusted stays the same.
struct LocalCertificates {
    std::string caFile, certFile, keyFile;
    bool madeAuthority = false;
    bool madeCertificate = false;
};

// Reads what the folder holds and makes again what is missing, unreadable, not matching its key or its
// authority, or expiring within 30 days of `now`; a new authority brings a new server certificate. Keys
// are written 0600, every file replaced whole. Nothing, with a one-line reason, when it cannot.
std::optional<LocalCertificates> EnsureLocalCertificates(
    const std::filesystem::path& folder, std::string* error,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// What a start does with its data folder before the server starts: makes the folder when the database or
// the certificates go there, and, without --cert and --key, the certificates, whose files then go into the
// options. `notice` gets the line to print: where the authority is and how to trust it.
bool PrepareDataFolder(CommandLine& commandLine, std::string* error, std::string* notice);

}  // namespace pimoly::server
