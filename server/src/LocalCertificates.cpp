/*
 * Gives the server a TLS identity of its own: a self-signed authority and a localhost certificate
 * signed by it, kept as PEM files in the data folder. PrepareDataFolder decides whether they are
 * needed and puts their paths into the options. EnsureLocalCertificates holds a lock on the folder
 * while it reads the files, checks them, makes again what does not pass and writes that back. A
 * new authority always brings a new server certificate, but not the reverse. Reading and checking
 * clear OpenSSL's error queue, so a later failure message does not pick up their errors.
 */
#include "LocalCertificates.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <system_error>

#include "Crypto.h"
#include "Options.h"

namespace pimoly::server {
namespace {

namespace fs = std::filesystem;

// The same lifetimes as scripts/make-certs.sh gives its files.
constexpr long kAuthorityDays = 3650;
// Together with the renewal margin below, a certificate is replaced at the first start after about
// day 795 of its 825.
constexpr long kCertificateDays = 825;
// Anything that expires within 30 days is made again now rather than failing a player next week.
constexpr std::time_t kRenewSeconds = 30L * 24 * 3600;

// The free function is part of the type, so the deleter has no state and an owner can be built
// from the pointer alone.
template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO_free_all>>;

// Never asks a terminal for a pass phrase: a key that has one is not ours and is made again.
int NoPassphrase(char*, int, int, void*) {
    return 0;
}

// A missing, unreadable or malformed file gives null, which the validity checks treat as a reason
// to make a new one. The errors are cleared because they are expected here and would otherwise
// turn up in OpenSslReason().
Key ReadKey(const fs::path& path) {
    Bio bio(BIO_new_file(path.c_str(), "r"));
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr) : nullptr);
    ERR_clear_error();
    return key;
}

Certificate ReadCertificate(const fs::path& path) {
    Bio bio(BIO_new_file(path.c_str(), "r"));
    Certificate cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, NoPassphrase, nullptr) : nullptr);
    ERR_clear_error();
    return cert;
}

// Valid at `now` and still for 30 days.
bool Fresh(const X509* cert, std::time_t now) {
    // One with 20 days left already fails. X509_cmp_time returns 0 for a time it cannot parse,
    // which fails both comparisons too.
    std::time_t later = now + kRenewSeconds;
    return X509_cmp_time(X509_get0_notBefore(cert), &now) < 0 &&
           X509_cmp_time(X509_get0_notAfter(cert), &later) > 0;
}

bool AuthorityValid(X509* ca, EVP_PKEY* key, std::time_t now) {
    // The null tests must come first, as the calls after them use both pointers. X509_check_ca has
    // other non-zero answers for weaker evidence, such as a self-signed version 1 certificate, so
    // only 1 is accepted.
    const bool valid =
        ca && key && X509_check_private_key(ca, key) == 1 && X509_check_ca(ca) == 1 && Fresh(ca, now);
    ERR_clear_error();
    return valid;
}

// Its key, its names, and a chain to the authority for a TLS server, all at `now`.
bool CertificateValid(X509* cert, EVP_PKEY* key, X509* ca, std::time_t now) {
    // The flag on the host check makes OpenSSL ignore the common name, so "localhost" must be
    // among the subject alternative names. The caller must pass a non-null ca.
    bool valid = cert && key && X509_check_private_key(cert, key) == 1 && Fresh(cert, now) &&
                 X509_check_ip_asc(cert, "127.0.0.1", 0) == 1 &&
                 X509_check_host(cert, "localhost", 0, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT, nullptr) == 1;
    if (valid) {
        // The store holds just this authority, so the system's trusted ones play no part in the
        // result.
        std::unique_ptr<X509_STORE, Freer<X509_STORE_free>> store(X509_STORE_new());
        std::unique_ptr<X509_STORE_CTX, Freer<X509_STORE_CTX_free>> context(X509_STORE_CTX_new());
        valid = store && context && X509_STORE_add_cert(store.get(), ca) == 1 &&
                X509_STORE_CTX_init(context.get(), store.get(), cert, nullptr) == 1 &&
                X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER) == 1;
        if (valid) {
            // Judges the chain at the caller's time rather than the machine's clock, in step with
            // Fresh().
            X509_STORE_CTX_set_time(context.get(), 0, now);
            valid = X509_verify_cert(context.get()) == 1;
        }
    }
    ERR_clear_error();
    return valid;
}

// The value is in OpenSSL's configuration syntax, where a leading "critical," marks the extension
// as critical.
struct Extension {
    int nid;
    const char* value;
};

// Signed by issuerKey; issuer null makes it self-signed.
Certificate NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                           long days, std::time_t now, std::initializer_list<Extension> extensions) {
    Certificate cert(X509_new());
    if (!cert || X509_set_version(cert.get(), X509_VERSION_3) != 1) return nullptr;
    // A random serial needs no counter kept between runs; 127 random bits remain once the top bit
    // is cleared.
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return nullptr;
    serial[0] &= 0x7f;  // serial numbers are positive
    std::unique_ptr<BIGNUM, Freer<BN_free>> number(BN_bin2bn(serial, sizeof serial, nullptr));
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get()))) return nullptr;
    // An hour early, for a client whose clock runs a little behind.
    if (!X509_time_adj_ex(X509_getm_notBefore(cert.get()), 0, -3600, &now) ||
        !X509_time_adj_ex(X509_getm_notAfter(cert.get()), static_cast<int>(days), 0, &now))
        return nullptr;
    // This points into the certificate, so adding an entry changes it directly. The name must be
    // complete before the issuer is set, because a self-signed certificate copies it.
    X509_NAME* name = X509_get_subject_name(cert.get());
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) != 1 ||
        X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name) != 1 ||
        X509_set_pubkey(cert.get(), key) != 1)
        return nullptr;
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The extensions below take their values from these certificates: "hash" is computed from the
    // subject's public key, which must be set by now, and "keyid" is copied from the issuer's
    // subject key identifier, which the authority must therefore carry.
    X509V3_set_ctx(&context, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const Extension& e : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, e.nid, e.value);
        const bool added = extension && X509_add_ext(cert.get(), extension, -1) == 1;
        // X509_add_ext stores a copy, so this one is freed whether or not it was added; null is
        // accepted.
        X509_EXTENSION_free(extension);
        if (!added) return nullptr;
    }
    // Comes last because the signature covers everything set above. Success returns the
    // signature's size, not 1.
    if (X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0) return nullptr;
    return cert;
}

Key NewKey() {
    return Key(EVP_EC_gen("P-256"));
}

std::string MemoryText(BIO* bio) {
    char* data = nullptr;
    // The data still belongs to the BIO, so it is copied into a string here.
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// Replaces the file whole: a crash leaves the old one or the new one, never a torn key.
bool WriteWhole(const fs::path& path, const std::string& text, mode_t mode, std::string* error) {
    // Appended, not "." + name: GCC 12 at -O3 takes that for an overlapping copy (-Wrestrict, a false
    // positive).
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX";
    // For server.key this is ".server.key.XXXXXX", and mkstemp replaces the X's in place. It sits
    // in the target's folder because rename cannot move a file across file systems.
    std::string temp = (path.parent_path() / name).string();
    const int fd = mkstemp(temp.data());  // made 0600: a key is never readable by others, not even briefly
    bool ok = fd >= 0 && fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        // write may take only part of the text, so the loop goes on from what is done; an
        // interrupted call is repeated from the same place.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    ok = ok && fsync(fd) == 0;
    // Kept because close may change errno. If ok still holds when the message is built, rename was
    // the step that failed.
    const int saved = errno;
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    *error = "cannot write " + path.string() + ": " + std::strerror(ok ? errno : saved);
    if (fd >= 0) unlink(temp.c_str());
    return false;
}

bool WriteKey(const fs::path& path, EVP_PKEY* key, std::string* error) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        *error = "cannot encode a key: " + OpenSslReason();
        return false;
    }
    std::string text = MemoryText(bio.get());
    const bool written = WriteWhole(path, text, 0600, error);
    // Wipes this copy of the unencrypted key before its memory is released; unlike a plain memset,
    // the call is not optimised away.
    OPENSSL_cleanse(text.data(), text.size());
    return written;
}

bool WriteCertificate(const fs::path& path, X509* cert, std::string* error) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) {
        *error = "cannot encode a certificate: " + OpenSslReason();
        return false;
    }
    return WriteWhole(path, MemoryText(bio.get()), 0644, error);
}

bool MakeFolder(const fs::path& folder, std::string* error) {
    std::error_code ec;
    // A folder that already exists keeps its permissions; only one made here is narrowed to its
    // owner.
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    // It holds the keys and the players' database.
    if (!ec) fs::permissions(folder, fs::perms::owner_all, ec);
    if (ec) {
        *error = "cannot make the data folder " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Two servers starting on one folder at once would each make an authority; one of them waits instead.
class FolderLock {
  public:
    explicit FolderLock(const fs::path& folder)
        : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // Waits until any other holder is done.
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~FolderLock() {
        // Closing the descriptor also releases the lock. O_CLOEXEC keeps a program started
        // meanwhile from inheriting it and holding the lock longer.
        if (fd_ >= 0) close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_;
};

}  // namespace

std::optional<LocalCertificates> EnsureLocalCertificates(const fs::path& folder, std::string* error,
                                                         std::chrono::system_clock::time_point now) {
    if (!MakeFolder(folder, error)) return std::nullopt;
    // Needs the folder to exist, and must come before the files are read: a second server that
    // waited here then finds the first one's finished files and keeps them.
    const FolderLock lock(folder);
    const std::time_t at = std::chrono::system_clock::to_time_t(now);
    const fs::path caFile = folder / "ca.pem", caKeyFile = folder / "ca.key";
    LocalCertificates files{caFile.string(), (folder / "server.pem").string(),
                            (folder / "server.key").string()};
    auto failed = [error](const std::string& what) {
        *error = "cannot make " + what + ": " + OpenSslReason();
        return std::nullopt;
    };

    Certificate ca = ReadCertificate(caFile);
    Key caKey = ReadKey(caKeyFile);
    // Certificate and key stand or fall together: if either is missing or they do not match, both
    // are replaced.
    if (!AuthorityValid(ca.get(), caKey.get(), at)) {
        caKey = NewKey();
        if (!caKey) return failed("a key");
        // With no issuer given, it is signed with its own key. pathlen:0 lets it sign server
        // certificates but no further authorities.
        ca = NewCertificate(caKey.get(), "Pimoly local authority", nullptr, caKey.get(), kAuthorityDays, at,
                            {{NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
                             {NID_key_usage, "critical,keyCertSign,cRLSign"},
                             {NID_subject_key_identifier, "hash"}});
        if (!ca) return failed("the certificate authority");
        files.madeAuthority = true;
    }
    Certificate cert = ReadCertificate(files.certFile);
    Key key = ReadKey(files.keyFile);
    // A new authority has a new key, so a certificate signed by the old one is not worth checking.
    if (files.madeAuthority || !CertificateValid(cert.get(), key.get(), ca.get(), at)) {
        key = NewKey();
        if (!key) return failed("a key");
        cert = NewCertificate(key.get(), "localhost", ca.get(), caKey.get(), kCertificateDays, at,
                              {{NID_basic_constraints, "critical,CA:FALSE"},
                               {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                               {NID_ext_key_usage, "serverAuth"},
                               {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                               {NID_subject_key_identifier, "hash"},
                               {NID_authority_key_identifier, "keyid"}});
        if (!cert) return failed("the server certificate");
        files.madeCertificate = true;
    }

    // The authority first: a server certificate left from before then no longer verifies, and is made again.
    if (files.madeAuthority &&
        (!WriteKey(caKeyFile, caKey.get(), error) || !WriteCertificate(caFile, ca.get(), error)))
        return std::nullopt;
    // If the process ends between the two writes, the new key does not match the old certificate,
    // and the next start makes the pair again.
    if (files.madeCertificate &&
        (!WriteKey(files.keyFile, key.get(), error) || !WriteCertificate(files.certFile, cert.get(), error)))
        return std::nullopt;
    // Kept files too: whatever changed their modes, the keys are their owner's only.
    std::error_code ec;
    for (const fs::path& keyFile : {caKeyFile, fs::path(files.keyFile)})
        fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write, ec);
    return files;
}

bool PrepareDataFolder(CommandLine& commandLine, std::string* error, std::string* notice) {
    ServerOptions& o = commandLine.options;
    // Naming even one of the two files turns the local certificates off, and the options are then
    // passed on unchanged.
    const bool local = o.certFile.empty() && o.keyFile.empty();
    // With certificates given, the folder is needed only when the database lives in it.
    if (!local && !commandLine.databaseInDataDir) return true;
    if (!MakeFolder(commandLine.dataDir, error)) return false;
    if (!local) return true;
    const auto files = EnsureLocalCertificates(commandLine.dataDir, error);
    if (!files) return false;
    // The server reads these paths from the options, just as if they had been given on the command
    // line.
    o.certFile = files->certFile;
    o.keyFile = files->keyFile;
    *notice = "certificate authority: " + files->caFile +
              " (the game on this machine trusts it from there; a browser or another machine needs this file"
              " added to its trusted authorities)";
    return true;
}

}  // namespace pimoly::server
