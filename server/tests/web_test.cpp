// The web build under /play/: each file with its type, gzip when asked, revalidation by ETag, the headers
// every answer carries, nothing outside the folder, and a server without a web build.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ServerFixture.h"
#include "WebRoute.h"

namespace pimoly::server::testing {
namespace {

namespace fs = std::filesystem;

// Serves a made-up web build under /play/ and compares what arrives, byte by byte, with the files
// that were written. One map holds the name and content of each file, and is used both to fill the
// folder and to check the answers. Requests go through a client that leaves gzip bodies packed, so
// the tests see the encoding as sent and unpack it themselves. Secrets are planted around and
// inside the folder to show which paths are refused. The remaining tests replace files under a
// running server, load in parallel, start without a build and check the reading of
// Accept-Encoding.
constexpr const char* kSecret = "top secret, outside the web folder";

// Opening the stream empties an existing file, so this also replaces one. The stream is closed at
// the end of the statement, so the bytes are written out before a request or a change of the file
// time follows.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The response body as it came, undone by zlib ourselves so the client's own decoding cannot hide a
// double or a missing encoding.
std::string Gunzip(const std::string& data) {
    z_stream z{};
    // 15 is the largest window, and the added 16 makes zlib accept a gzip header only; a bare
    // deflate or zlib stream fails.
    EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string out;
    char buffer[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    // Z_OK means there may be more to come. The end of the stream stops the loop, and so does an
    // error; input that is empty or cut short gives Z_BUF_ERROR, which the check after the loop
    // reports.
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        // avail_out is the room left over, so the difference is what this call produced, the last
        // one included.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    EXPECT_EQ(result, Z_STREAM_END) << "not a whole gzip stream";
    return out;
}

// What a browser sends, and what a client that wants the bytes as they are sends.
constexpr const char* kBrowser = "gzip, deflate, br";
constexpr const char* kPlain = "identity";

class PlayRoute : public ServerTest {
  protected:
    void Adjust(ServerOptions& options) override {
        web_ = options.webDir;
        std::string js;
        for (int i = 0; i < 2000; ++i)
            js += "export const tile" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
        // The length is given because the text starts with a NUL; without it the string would come
        // out empty.
        std::string wasm("\0asm\x01\0\0\0", 8);
        // Six bytes of every seven are zero and the seventh varies, so the file packs well without
        // being uniform.
        for (int i = 0; i < 50000; ++i) wasm += static_cast<char>(i % 7 == 0 ? i & 0xff : 0);
        std::string data;
        // The value rises by one about every 32 bytes, since 32 * 31 / 1000 is 0 and 33 * 31 /
        // 1000 is 1. Such runs shrink far below the quarter of the size that a later check
        // demands.
        for (int i = 0; i < 300000; ++i) data += static_cast<char>((i * 31 / 1000) & 0xff);
        files_ = {
            {"index.html",
             "<!doctype html><link rel=manifest href=manifest.webmanifest><script src=page.js>"},
            {"page.js", js},
            {"sw.js", "self.addEventListener('fetch', () => {});"},
            {"manifest.webmanifest", R"({"name": "Pimoly", "start_url": "./"})"},
            {"page.css", "body { margin: 0; background: #000; }"},
            {"pimoly.wasm", wasm},
            {"pimoly.data", data},
            {"icons/icon-192.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
            {"levels/sky/clouds.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
            {"levels/sky/NOTES", "no extension"},
            {"empty.txt", ""},
        };
        for (const auto& [name, bytes] : files_) Write(web_ / name, bytes);
        Write(dir_.path() / "server.key", kSecret);
        // Names with a leading dot lie inside the folder and are still not to be served.
        Write(web_ / ".hidden", kSecret);
        Write(web_ / ".git" / "config", kSecret);
        // Two links: this one leads out of the folder and must be refused, the next one stays
        // inside and is served.
        fs::create_symlink(dir_.path() / "server.key", web_ / "out.js");
        fs::create_symlink(web_ / "page.js", web_ / "alias.js");
    }
    void SetUp() override {
        // The base class has to run first, because the client needs the port of a running server.
        ServerTest::SetUp();
        raw_ = MakeClient(server_->port());
        // Leaves the body as it was sent. With decoding on, a gzip answer would already be
        // unpacked and its encoding could not be checked.
        raw_->set_decompress(false);
    }

    // The encoding is a required argument, so no test depends on what the client would ask for by
    // itself.
    httplib::Result Get(const std::string& path, const std::string& acceptEncoding,
                        httplib::Headers headers = {}) {
        headers.emplace("Accept-Encoding", acceptEncoding);
        return raw_->Get(path, headers);
    }

    fs::path web_;
    // Path inside the folder to content; these are also the bytes expected in the answers.
    std::map<std::string, std::string> files_;
    std::unique_ptr<httplib::SSLClient> raw_;
};

TEST_F(PlayRoute, ServesEachFileWithItsTypeAndGzipWhenAsked) {
    struct Case {
        std::string path;
        std::string file;
        std::string type;
        // Decides both whether gzip is used and whether Vary is sent. It is false for the PNG,
        // which is compressed already, and for the file without an extension.
        bool compressible;
    };
    const Case cases[] = {
        {"/play/", "index.html", "text/html; charset=utf-8", true},
        {"/play/index.html", "index.html", "text/html; charset=utf-8", true},
        {"/play/page.js", "page.js", "text/javascript; charset=utf-8", true},
        {"/play/sw.js", "sw.js", "text/javascript; charset=utf-8", true},
        {"/play/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json", true},
        {"/play/page.css", "page.css", "text/css", true},
        {"/play/pimoly.wasm", "pimoly.wasm", "application/wasm", true},
        {"/play/pimoly.data", "pimoly.data", "application/octet-stream", true},
        {"/play/icons/icon-192.png", "icons/icon-192.png", "image/png", false},
        {"/play/levels/sky/clouds.svg", "levels/sky/clouds.svg", "image/svg+xml", true},
        {"/play/levels/sky/NOTES", "levels/sky/NOTES", "application/octet-stream", false},
        {"/play/empty.txt", "empty.txt", "text/plain; charset=utf-8", true},
        // A link that stays inside the folder is followed; the type goes by the name asked for.
        {"/play/alias.js", "page.js", "text/javascript; charset=utf-8", true},
    };
    for (const auto& c : cases) {
        for (const char* accept : {kBrowser, kPlain}) {
            const std::string what = c.path + " with " + accept;
            const auto res = Get(c.path, accept);
            ASSERT_TRUE(res) << what;
            EXPECT_EQ(res->status, 200) << what;
            EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << what;
            const bool gzip = c.compressible && std::string_view(accept) == kBrowser;
            // An absent header reads as an empty string, so the empty value here demands that
            // there is none.
            EXPECT_EQ(res->get_header_value("Content-Encoding"), gzip ? "gzip" : "") << what;
            EXPECT_EQ(gzip ? Gunzip(res->body) : res->body, files_.at(c.file)) << what;
            // Vary belongs on the plain answer too: without it a cache could hand that copy to a
            // client asking for another encoding, or the reverse.
            EXPECT_EQ(res->get_header_value("Vary"), c.compressible ? "Accept-Encoding" : "") << what;
            EXPECT_EQ(res->get_header_value("Content-Security-Policy"), kWebContentSecurityPolicy) << what;
            EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << what;
            EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer") << what;
            EXPECT_EQ(res->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << what;
            EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache") << what;
            const std::string etag = res->get_header_value("ETag");
            // The tag must begin with the quote itself, which rules out a weak W/ tag, and must
            // have something between its quotes.
            EXPECT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << what << ": " << etag;
        }
    }
    // The multi-MB files are what gzip is for: it must really make them smaller.
    const auto data = Get("/play/pimoly.data", kBrowser);
    ASSERT_TRUE(data);
    // The file has 300000 bytes, so the answer must stay under 75000.
    EXPECT_LT(data->body.size(), files_.at("pimoly.data").size() / 4);

    const auto head = raw_->Head("/play/pimoly.wasm", {{"Accept-Encoding", kPlain}});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // HEAD has no body but must give the length a GET would have: 8 bytes of header and 50000
    // after it, 50008 in all.
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(files_.at("pimoly.wasm").size()));
    EXPECT_EQ(head->get_header_value("Content-Type"), "application/wasm");
}

TEST_F(PlayRoute, RevalidatesByETagAndSeesANewBuild) {
    for (const char* path : {"/play/", "/play/pimoly.data", "/play/icons/icon-192.png"}) {
        const auto first = Get(path, kBrowser);
        ASSERT_TRUE(first) << path;
        const std::string etag = first->get_header_value("ETag");
        const auto again = Get(path, kBrowser, {{"If-None-Match", etag}});
        ASSERT_TRUE(again) << path;
        EXPECT_EQ(again->status, 304) << path;
        EXPECT_EQ(again->body, "") << path;
        // A 304 has to repeat the tag and the policy header, though it has no body.
        EXPECT_EQ(again->get_header_value("ETag"), etag) << path;
        EXPECT_EQ(again->get_header_value("Content-Security-Policy"), kWebContentSecurityPolicy) << path;
        // The header may list several tags, and it compares them weakly, so W/ before the right
        // tag still matches.
        EXPECT_EQ(Get(path, kBrowser, {{"If-None-Match", "\"other\", W/" + etag}})->status, 304) << path;
        EXPECT_EQ(Get(path, kBrowser, {{"If-None-Match", "\"other\""}})->status, 200) << path;
    }
    // The gzip answer is another representation: its ETag must not vouch for the plain bytes.
    const std::string gzipTag = Get("/play/page.js", kBrowser)->get_header_value("ETag");
    const auto plain = Get("/play/page.js", kPlain, {{"If-None-Match", gzipTag}});
    EXPECT_EQ(plain->status, 200);
    EXPECT_EQ(plain->body, files_.at("page.js"));

    // A new build: once with another size, once with the same size and a later time. Neither may come
    // from what the server kept of the old one.
    const fs::path data = web_ / "pimoly.data";
    // This request also makes the server handle the old file in its gzip form, so anything it
    // keeps is in place before the file changes.
    const std::string oldTag = Get("/play/pimoly.data", kBrowser)->get_header_value("ETag");
    Write(data, "the next build");
    auto next = Get("/play/pimoly.data", kBrowser, {{"If-None-Match", oldTag}});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_EQ(Gunzip(next->body), "the next build");
    EXPECT_EQ(Get("/play/pimoly.data", kPlain)->body, "the next build");

    // Taken before the rewrite, to be the starting point for a time that is surely later.
    const auto time = fs::last_write_time(data);
    Write(data, "the last build");
    // Both texts have 14 bytes, so only the time tells them apart. It is moved on by a whole
    // second because two quick writes can get the same time on a coarse clock.
    fs::last_write_time(data, time + std::chrono::seconds(1));
    next = Get("/play/pimoly.data", kBrowser);
    ASSERT_TRUE(next);
    EXPECT_EQ(Gunzip(next->body), "the last build");
    EXPECT_EQ(Get("/play/pimoly.data", kPlain)->body, "the last build");
}

// A page load asks for every file at once; each answer must still be whole and its own.
TEST_F(PlayRoute, ParallelFirstLoadsGetWholeFiles) {
    const std::vector<std::string> names = {"pimoly.data", "pimoly.wasm", "page.js", "index.html"};
    // Sixteen loads, four for each file. The elements exist before the threads start and each
    // thread fills only its own, so no lock is needed.
    std::vector<std::string> bodies(names.size() * 4);
    std::vector<std::thread> loads;
    for (size_t i = 0; i < bodies.size(); ++i) {
        loads.emplace_back([&, i] {
            auto client = MakeClient(server_->port());
            client->set_decompress(false);
            // An even index asks for gzip. As there are four names, pimoly.data and page.js are
            // always loaded packed, and the other two plain.
            const bool gzip = i % 2 == 0;
            const auto res = client->Get("/play/" + names[i % names.size()],
                                         {{"Accept-Encoding", gzip ? kBrowser : kPlain}});
            // A failed load leaves an empty string, which equals none of the four files and so
            // fails the comparison.
            if (res) bodies[i] = gzip ? Gunzip(res->body) : res->body;
        });
    }
    for (auto& load : loads) load.join();
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(bodies[i], files_.at(names[i % names.size()])) << names[i % names.size()] << " #" << i;
}

TEST_F(PlayRoute, RefusesPathsOutsideTheFolder) {
    // Besides ways out of the folder, this lists the link that leads out, dot names also in
    // encoded form, folders, a NUL in the name, and paths with "." or an empty part that would
    // otherwise reach a real file. All get the same 404, so the answer does not tell a forbidden
    // name from an absent one.
    for (const char* path : {
             "/play/../server.key",
             "/play/%2e%2e/server.key",
             "/play/%2E%2E%2Fserver.key",
             "/play/..%2fserver.key",
             "/play/levels/../../server.key",
             "/play/levels/%2e%2e/%2e%2e/server.key",
             "/play/..\\server.key",
             "/play//../server.key",
             "/play/out.js",
             "/play/.hidden",
             "/play/%2ehidden",
             "/play/.git/config",
             "/play/levels/./sky/clouds.svg",
             "/play/levels//sky/clouds.svg",
             "/play/levels/sky/",
             "/play/levels",
             "/play/index.html%00.png",
             "/play/missing.js",
         }) {
        const auto res = Get(path, kPlain);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_EQ(res->body.find(kSecret), std::string::npos) << path;
        // Refusals carry the policy header too.
        EXPECT_EQ(res->get_header_value("Content-Security-Policy"), kWebContentSecurityPolicy) << path;
    }
}

TEST_F(PlayRoute, BareNameRedirectsIntoTheFolder) {
    // The query has to survive the redirect, placed after the added slash.
    for (const auto& [target, location] : std::vector<std::pair<std::string, std::string>>{
             {"/play", "/play/"}, {"/play?lang=KO", "/play/?lang=KO"}}) {
        const auto get = Get(target, kPlain);
        ASSERT_TRUE(get) << target;
        EXPECT_TRUE(get->status == 301 || get->status == 308) << target << ": " << get->status;
        EXPECT_EQ(get->get_header_value("Location"), location) << target;
        EXPECT_EQ(get->get_header_value("Content-Security-Policy"), kWebContentSecurityPolicy) << target;
        const auto head = raw_->Head(target);
        ASSERT_TRUE(head) << target;
        EXPECT_EQ(head->get_header_value("Location"), location) << target;
    }
    // Starts with the same letters as /play but is another path, so it must not be redirected.
    EXPECT_EQ(Get("/player", kPlain)->status, 404);
}

// The web build is optional: without one the server starts, says why /play/ is empty, and the rest works.
using PlayRouteWithoutABuild = ServerTest;

TEST_F(PlayRouteWithoutABuild, AnswersNotInstalledAndServesTheRest) {
    // The test means something only while the folder does not exist, so it stops here otherwise.
    ASSERT_FALSE(fs::exists(options_.webDir));
    for (const char* path : {"/play/", "/play/index.html", "/play/pimoly.wasm"}) {
        const auto reply = Send("GET", path);
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_EQ(reply.body.value("error", ""),
                  "the web build is not installed here; build it with scripts/build-web.sh")
            << path;
    }
    EXPECT_NE(NewPlayer("Tamo").token, "");
    EXPECT_EQ(Send("GET", "/cdn/html5-common/ourgames.json").status, 200);

    // A build made while the server runs is served from then on.
    Write(fs::path(options_.webDir) / "index.html", "<!doctype html>");
    // The earlier answers said that no build was there; the server must look again and not hold on
    // to that.
    const auto reply = Send("GET", "/play/");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.raw, "<!doctype html>");
}

TEST(PlayAcceptEncoding, GzipOnlyWhenTheHeaderAllowsIt) {
    // Names match in any letter case but only as a whole, so "gzipped" does not count, while
    // "x-gzip" does. A weight of zero refuses, and for gzip itself that outranks a later "*". A
    // weight that is no number counts as a refusal, and so does an empty header.
    const std::pair<const char*, bool> cases[] = {
        {"gzip", true},
        {"gzip, deflate, br", true},
        {"br;q=1.0, GZIP;q=0.5", true},
        {" deflate ,gzip ; q=0.001", true},
        {"*", true},
        {"x-gzip", true},
        {"", false},
        {"identity", false},
        {"br, deflate", false},
        {"gzip;q=0", false},
        {"gzip;q=0.000, *", false},
        {"*;q=0", false},
        {"gzipped", false},
        {"gzip;q=zero", false},
    };
    for (const auto& [header, gzip] : cases) EXPECT_EQ(AcceptsGzip(header), gzip) << header;
}

}  // namespace
}  // namespace pimoly::server::testing
