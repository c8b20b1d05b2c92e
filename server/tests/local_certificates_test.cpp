// The server's own certificate authority: a start with neither --cert nor --key makes one, and a
// certificate it signs, in the data folder; a client that trusts only that authority connects; later starts
// keep both while they are valid, and whatever would no longer do is made again.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LocalCertificates.h"
#include "Options.h"
#include "ServerFixture.h"

// Checks the certificates on two levels: by running the real server as a child process and
// connecting to it over TLS, and by calling EnsureLocalCertificates directly with a time of the
// test's choosing. Both levels end in the same inspection, which reads the four files back with
// OpenSSL and tests keys, signatures, extensions and file modes. The last test covers how the data
// folder is derived from the environment and the command line. Each test works in temporary
// folders or restores what it changed; the child gets an environment of its own, while the command
// line test alters that of the test process.
extern char** environ;

namespace pimoly::server::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;
constexpr std::chrono::hours kDay(24);
// Mode 0600, expected of both private key files.
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// A file that cannot be opened reads as an empty string, not as an error, so a caller that
// compares two results must first know that one of them is not empty.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The mask drops the set-id and sticky bits, so only the read, write and execute bits are
// compared.
fs::perms Mode(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

// Takes the OpenSSL free function as a template argument, so one deleter serves all three types
// and the smart pointers store no function pointer. unique_ptr does not call it for null.
template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};
using Certificate = std::unique_ptr<X509, Freer<X509_free>>;
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO_free_all>>;

// Null when the file is missing or holds no PEM certificate; the caller has to check.
Certificate ReadCertificate(const fs::path& path) {
    Bio bio(BIO_new_file(path.c_str(), "r"));
    return Certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// Null under the same conditions as for a certificate: no file, or no private key that can be read
// from it.
Key ReadKey(const fs::path& path) {
    Bio bio(BIO_new_file(path.c_str(), "r"));
    return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool IsP256(EVP_PKEY* key) {
    char group[64] = {};
    size_t length = 0;
    // The key type is tested first, since only an EC key has a curve to ask for. "prime256v1" is
    // OpenSSL's name for P-256.
    return EVP_PKEY_is_a(key, "EC") &&
           EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) ==
               1 &&
           std::string(group) == "prime256v1";
}

// What scripts/make-certs.sh makes too: an EC P-256 authority that signs server certificates only (path
// length 0, keyCertSign), and an EC P-256 certificate it signed for 127.0.0.1 and localhost, for a TLS
// server; both keys their owner's only.
void ExpectAuthorityAndCertificate(const fs::path& folder) {
    const Certificate ca = ReadCertificate(folder / "ca.pem");
    const Certificate cert = ReadCertificate(folder / "server.pem");
    const Key caKey = ReadKey(folder / "ca.key");
    const Key key = ReadKey(folder / "server.key");
    // A failed assertion here leaves only this function, not the test that called it; it keeps the
    // checks below from using null pointers.
    ASSERT_TRUE(ca && cert && caKey && key);
    EXPECT_TRUE(IsP256(caKey.get()));
    EXPECT_TRUE(IsP256(key.get()));
    // Each certificate must carry the public half of the key stored beside it.
    EXPECT_EQ(X509_check_private_key(ca.get(), caKey.get()), 1);
    EXPECT_EQ(X509_check_private_key(cert.get(), key.get()), 1);

    // Exactly 1 means a version 3 certificate whose basic constraints say it is an authority;
    // OpenSSL returns other non-zero values for weaker signs of one.
    EXPECT_EQ(X509_check_ca(ca.get()), 1);
    // A certificate without a path length gives -1, so 0 proves that the limit is really there.
    EXPECT_EQ(X509_get_pathlen(ca.get()), 0);
    EXPECT_TRUE(X509_get_key_usage(ca.get()) & KU_KEY_CERT_SIGN);
    // Verified with its own public key: the authority is self-signed.
    EXPECT_EQ(X509_verify(ca.get(), X509_get0_pubkey(ca.get())), 1);

    EXPECT_EQ(X509_verify(cert.get(), X509_get0_pubkey(ca.get())), 1);
    EXPECT_EQ(X509_check_ca(cert.get()), 0);
    // Without this extension OpenSSL reports every usage as allowed, so the check for server use
    // below would pass for a certificate that says nothing about it.
    EXPECT_TRUE(X509_get_extension_flags(cert.get()) & EXFLAG_XKUSAGE);
    EXPECT_TRUE(X509_get_extended_key_usage(cert.get()) & XKU_SSL_SERVER);
    EXPECT_EQ(X509_check_ip_asc(cert.get(), "127.0.0.1", 0), 1);
    // The flag rules out the common name in the subject, so "localhost" has to be among the
    // alternative names.
    EXPECT_EQ(X509_check_host(cert.get(), "localhost", 0, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT, nullptr), 1);
    for (const char* file : {"ca.key", "server.key"}) EXPECT_EQ(Mode(folder / file), kOwnerOnly) << file;
}

// The built pimoly-server in a child process with some environment variables set; SIGTERM when it is done.
class ServerProcess {
  public:
    ServerProcess(const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& env) {
        // Made before the fork: the child only calls what is safe there.
        std::vector<std::string> variables;
        // Keeps the inherited variables except those the caller overrides. The "=" is part of the
        // comparison, so overriding HOME does not also remove a variable whose name merely starts
        // with HOME.
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto& [name, value] : env) replaced = replaced || entry.starts_with(name + "=");
            if (!replaced) variables.push_back(entry);
        }
        for (const auto& [name, value] : env) variables.push_back(name + "=" + value);
        // These pointers refer into the strings of `variables`, so they are taken only after the
        // last push_back, which could move the strings. The null at the end is what execve stops
        // at; `argv` is built the same way.
        std::vector<char*> envp;
        for (auto& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = args;
        words.insert(words.begin(), PIMOLY_SERVER_EXE);
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);

        int out[2];
        // On failure `pid_` stays 0 and `out_` stays -1, so waiting returns 0 and stopping returns
        // -1.
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the test, even a test that is killed
            // Both streams go into one pipe, so error messages also turn up among the lines and in
            // the output of a failed assertion.
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            execve(argv[0], argv.data(), envp.data());
            // Reached only when execve fails. _exit skips the exit handlers and buffered output
            // that the child copied from the test process.
            _exit(127);
        }
        // The parent must give up its write end: while any is open, a read from the pipe does not
        // see the end when the child exits, and a failed start would take the full wait to notice.
        close(out[1]);
        out_ = out[0];
    }
    ~ServerProcess() {
        // The child is stopped before the read end is closed, so it can still print while shutting
        // down.
        Stop();
        if (out_ >= 0) close(out_);
    }
    // A copy would stop the same process and close the same descriptor a second time.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Reads what it prints until it says it listens; the port then, else 0 (it exited, or 20 s passed).
    int WaitUntilListening() {
        const std::string announce = "listening on https://127.0.0.1:";
        while (const auto line = ReadLine()) {
            lines_.push_back(*line);
            if (line->starts_with(announce)) return std::stoi(line->substr(announce.size()));
        }
        return 0;
    }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string Printed() const {
        std::string all;
        for (const auto& line : lines_) all += line + "\n";
        return all;
    }

    // The exit status.
    int Stop() {
        // Also covers a failed fork and a second call. The guard matters because kill treats 0 as
        // the whole process group and -1 as every process it may signal.
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Once waited for, the number may be given to another process; clearing it keeps the
        // destructor from signalling that one.
        pid_ = 0;
        // A server that the signal kills, instead of exiting by itself, gives -1 and not 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    // Reads byte by byte, so nothing after the newline is taken from the pipe. Text without a
    // final newline is still returned when the output ends or time runs out; only then, with
    // nothing collected, is the result empty. A blank line gives an empty string, which is a
    // value.
    std::optional<std::string> ReadLine() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string line;
        for (;;) {
            // Recomputed for every byte, so output that trickles in cannot extend the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{out_, POLLIN, 0};
            char c = 0;
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
                read(out_, &c, 1) != 1)
                return line.empty() ? std::nullopt : std::optional(line);
            if (c == '\n') return line;
            line += c;
        }
    }

    pid_t pid_ = 0;
    int out_ = -1;
    std::vector<std::string> lines_;
};

int FetchGameList(const std::string& host, int port, const std::string& ca) {
    httplib::SSLClient client(host, port);
    client.set_ca_cert_path(ca.c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    const auto result = client.Get("/cdn/html5-common/ourgames.json");
    return result ? result->status : 0;
}

TEST(LocalCertificates, AStartWithoutThemMakesAnAuthorityAClientTrustsAndTheNextKeepsIt) {
    TempDir dir;
    // `home` is only named, never created. XDG_DATA_HOME should win over HOME, so the check at the
    // end expects that nothing has appeared there.
    const fs::path xdg = dir.path() / "xdg", home = dir.path() / "home";
    const fs::path data = xdg / "pimoly" / "server";
    const std::string ca = (data / "ca.pem").string();
    const std::vector<std::pair<std::string, std::string>> env = {{"XDG_DATA_HOME", xdg.string()},
                                                                  {"HOME", home.string()}};
    // The first start finds its data folder from the environment; the second is told the same folder.
    std::string firstCa, firstCert;
    // `firstCa` is empty only during the first pass, which is how the loop tells the two starts
    // apart. Port 0 lets the system pick a free port each time.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--port", "0"}, {"--port", "0", "--data-dir", data.string()}}) {
        SCOPED_TRACE(firstCa.empty() ? "first start" : "second start");
        ServerProcess server(args, env);
        const int port = server.WaitUntilListening();
        ASSERT_NE(port, 0) << server.Printed();
        // The line about the authority and the announcement of the port, and nothing else.
        ASSERT_EQ(server.lines().size(), 2u) << server.Printed();
        EXPECT_TRUE(server.lines()[0].starts_with("certificate authority: " + ca + " (")) << server.Printed();

        for (const char* host : {"127.0.0.1", "localhost"})
            EXPECT_EQ(FetchGameList(host, port, ca), 200) << host;
        // Checked for real: a client that trusts another authority does not connect.
        EXPECT_EQ(FetchGameList("127.0.0.1", port, TestCertificates().ca), 0);
        // Exit status 0 shows that the server handles SIGTERM and ends by itself.
        EXPECT_EQ(server.Stop(), 0);

        ExpectAuthorityAndCertificate(data);
        EXPECT_EQ(Mode(data), fs::perms::owner_all);
        EXPECT_TRUE(fs::exists(data / "pimoly-server.db"));
        if (firstCa.empty()) {
            firstCa = ReadAll(ca);
            firstCert = ReadAll(data / "server.pem");
            ASSERT_FALSE(firstCa.empty());
        } else {
            // Compared byte for byte: a certificate made again would differ even if it had the
            // same names and lifetime.
            EXPECT_EQ(ReadAll(ca), firstCa);
            EXPECT_EQ(ReadAll(data / "server.pem"), firstCert);
        }
    }
    EXPECT_FALSE(fs::exists(home));
}

TEST(LocalCertificates, KeptWhileValidAndMadeAgainWhenTheyWouldNoLongerDo) {
    const auto now = system_clock::now();
    std::string error;
    TempDir another;
    // A complete second set, valid in itself but signed by a different authority; one of the cases
    // below borrows from it.
    ASSERT_TRUE(EnsureLocalCertificates(another.path(), &error, now)) << error;
    auto copy = [](const fs::path& from, const fs::path& to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    };

    const struct {
        const char* what;
        std::function<void(const fs::path&)> change;
        // How far the clock given to the second call is moved ahead, so no case has to wait. With
        // 825 days for the certificate, 794 days later it has 31 left and is kept, and 796 days
        // later it has 29 left and is replaced.
        system_clock::duration later;
        // A new authority comes with a new certificate in every case, since the old one was signed
        // by the authority that is gone. The reverse does not hold: a certificate can be replaced
        // under the same authority.
        bool newAuthority, newCertificate;
    } kCases[] = {
        {"all valid", nullptr, {}, false, false},
        {"the certificate has 31 days left", nullptr, (825 - 31) * kDay, false, false},
        {"the certificate has 29 days left", nullptr, (825 - 29) * kDay, false, true},
        {"the authority has 29 days left", nullptr, (3650 - 29) * kDay, true, true},
        {"keys left readable by others",
         [](const fs::path& d) {
             // Nothing is expected to be made again here, yet the final inspection demands
             // owner-only keys, so the second call has to tighten the modes of the files it keeps.
             for (const char* key : {"ca.key", "server.key"})
                 fs::permissions(d / key, fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::others_read);
         },
         {},
         false,
         false},
        {"the certificate's key is another's",
         [&](const fs::path& d) { copy(d / "ca.key", d / "server.key"); },
         {},
         false,
         true},
        {"the authority's key is another's",
         [&](const fs::path& d) { copy(d / "server.key", d / "ca.key"); },
         {},
         true,
         true},
        {"the authority's key is missing",
         [](const fs::path& d) { fs::remove(d / "ca.key"); },
         {},
         true,
         true},
        {"a certificate of another authority",
         [&](const fs::path& d) {
             // Certificate and key are copied together, so they match each other; only the check
             // against this folder's own authority can reject them.
             copy(another.path() / "server.pem", d / "server.pem");
             copy(another.path() / "server.key", d / "server.key");
         },
         {},
         false,
         true},
        {"a certificate that is no certificate",
         [](const fs::path& d) { std::ofstream(d / "server.pem") << "not a certificate"; },
         {},
         false,
         true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path caFile = dir.path() / "ca.pem", certFile = dir.path() / "server.pem";
        const auto first = EnsureLocalCertificates(dir.path(), &error, now);
        ASSERT_TRUE(first) << error;
        EXPECT_TRUE(first->madeAuthority && first->madeCertificate);
        // Read before the case makes its change, so the comparison below is with what the first
        // call wrote.
        const std::string ca = ReadAll(caFile), cert = ReadAll(certFile);
        // An empty function means that only the clock differs between the two calls.
        if (c.change) c.change(dir.path());

        const auto second = EnsureLocalCertificates(dir.path(), &error, now + c.later);
        ASSERT_TRUE(second) << error;
        EXPECT_EQ(second->madeAuthority, c.newAuthority);
        EXPECT_EQ(second->madeCertificate, c.newCertificate);
        // The reported flags are checked against the files themselves: a file must change exactly
        // when the result says it was made.
        EXPECT_EQ(ReadAll(caFile) != ca, c.newAuthority);
        EXPECT_EQ(ReadAll(certFile) != cert, c.newCertificate);
        // Kept or replaced, the folder must end up complete and consistent; this also catches a
        // damaged file that merely differs from the original.
        ExpectAuthorityAndCertificate(dir.path());
    }
}

// Sets or unsets an environment variable while alive, then puts back what was there.
class ScopedEnv {
  public:
    // Only the pointer to `name` is stored, so it must outlive the object, as a string literal
    // does. The old value is copied because setenv may invalidate what getenv returned. No value
    // unsets the variable, whereas an empty string sets it to empty.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed again, not left behind empty.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ServerDataFolder, FromTheEnvironmentWithTheDatabaseInItUnlessTold) {
    // XDG_DATA_HOME is used only when it is an absolute path: empty or relative, it gives way to
    // .local/share under HOME. With neither variable there is no default, shown as an empty
    // string.
    const struct {
        std::optional<std::string> xdg, home;
        std::string expected;
    } kCases[] = {
        {"/x", "/h", "/x/pimoly/server"},
        {std::nullopt, "/h", "/h/.local/share/pimoly/server"},
        {"", "/h", "/h/.local/share/pimoly/server"},
        {"relative", "/h", "/h/.local/share/pimoly/server"},
        {std::nullopt, std::nullopt, ""},
    };
    std::string error;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.expected);
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultDataDir(), c.expected);
        const auto parsed = ParseCommandLine({}, &error);
        // Without a default folder an empty command line is refused, and the message has to name
        // the option that helps.
        if (c.expected.empty()) {
            EXPECT_FALSE(parsed);
            EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(parsed->dataDir, c.expected);
        EXPECT_EQ(parsed->options.database, c.expected + "/pimoly-server.db");
        EXPECT_TRUE(parsed->databaseInDataDir);
        EXPECT_TRUE(parsed->options.certFile.empty() && parsed->options.keyFile.empty());
    }

    // With both variables unset for the rest of the test, whatever succeeds below does so through
    // its arguments alone.
    const ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    const ScopedEnv home("HOME", std::nullopt);
    const auto told = ParseCommandLine({"--data-dir", "/d", "--database", "x.db"}, &error);
    ASSERT_TRUE(told) << error;
    EXPECT_EQ(told->dataDir, "/d");
    // The path stays as given: it is not placed under /d, and the flag below says so.
    EXPECT_EQ(told->options.database, "x.db");
    EXPECT_FALSE(told->databaseInDataDir);
    // Given certificates and database, nothing needs a data folder.
    EXPECT_TRUE(ParseCommandLine({"--database", "x.db", "--cert", "c.pem", "--key", "k.pem"}, &error))
        << error;
}

}  // namespace
}  // namespace pimoly::server::testing
