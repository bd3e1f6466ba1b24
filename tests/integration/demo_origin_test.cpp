#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gtk/gerror_text.h"
#include "platform/gtk/gobject_ptr.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using gtk::GErrorPtr;
using gtk::GObjectPtr;

constexpr guint kExitWaitMs = 10000;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for `process` to end, running the default main context meanwhile; nullopt if it is still
// running after `timeout_ms`.
std::optional<int> wait_for_exit(GSubprocess* process, guint timeout_ms) {
    struct Wait {
        bool done = false;
        bool timed_out = false;
    } wait;
    g_subprocess_wait_async(
        process, nullptr,
        [](GObject*, GAsyncResult*, gpointer data) { static_cast<Wait*>(data)->done = true; },
        &wait);
    const guint timer = g_timeout_add(
        timeout_ms,
        [](gpointer data) {
            static_cast<Wait*>(data)->timed_out = true;
            return G_SOURCE_REMOVE;
        },
        &wait);
    while (!wait.done && !wait.timed_out)
        g_main_context_iteration(nullptr, TRUE);
    if (!wait.timed_out)
        g_source_remove(timer);
    if (!wait.done) {
        // Stop the waiter from pointing at this frame: end the process and let the wait finish.
        g_subprocess_force_exit(process);
        while (!wait.done)
            g_main_context_iteration(nullptr, TRUE);
        return std::nullopt;
    }
    if (!g_subprocess_get_if_exited(process))
        return -g_subprocess_get_term_sig(process);
    return g_subprocess_get_exit_status(process);
}

// One running corvane-demo-origin; killed on destruction if still running.
class DemoOrigin {
  public:
    static std::unique_ptr<DemoOrigin> start(const std::vector<std::string>& args,
                                             bool stdin_pipe = false) {
        std::vector<const char*> argv{CORVANE_DEMO_ORIGIN_BIN};
        for (const auto& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        const auto flags = static_cast<GSubprocessFlags>(
            G_SUBPROCESS_FLAGS_STDOUT_PIPE | (stdin_pipe ? G_SUBPROCESS_FLAGS_STDIN_PIPE : 0));
        GErrorPtr error;
        GObjectPtr<GSubprocess> process(g_subprocess_newv(argv.data(), flags, error.out()));
        if (!process) {
            ADD_FAILURE() << gtk::gerror_text(error.get());
            return nullptr;
        }
        auto origin = std::unique_ptr<DemoOrigin>(new DemoOrigin(std::move(process)));
        GObjectPtr<GDataInputStream> out(
            g_data_input_stream_new(g_subprocess_get_stdout_pipe(origin->process_.get())));
        gtk::GFreePtr<char> line(
            g_data_input_stream_read_line(out.get(), nullptr, nullptr, nullptr));
        const std::string prefix = "listening on https://localhost:";
        if (!line || !std::string_view(line.get()).starts_with(prefix)) {
            ADD_FAILURE() << "server did not start: " << (line ? line.get() : "(no output)");
            return nullptr;
        }
        origin->port_ = std::stoi(line.get() + prefix.size());
        return origin;
    }

    ~DemoOrigin() {
        if (!exited_) {
            g_subprocess_force_exit(process_.get());
            g_subprocess_wait(process_.get(), nullptr, nullptr);
        }
    }

    int port() const { return port_; }
    GSubprocess* process() const { return process_.get(); }
    std::optional<int> wait_for_exit() {
        auto status = corvane::wait_for_exit(process_.get(), kExitWaitMs);
        exited_ = true;
        return status;
    }

  private:
    explicit DemoOrigin(GObjectPtr<GSubprocess> process) : process_(std::move(process)) {}
    GObjectPtr<GSubprocess> process_;
    int port_ = 0;
    bool exited_ = false;
};

struct Reply {
    unsigned status = 0;
    std::string body;
    std::string content_type;
    std::string cache_control;
    std::string allow_origin;
    std::string error;  // set when the request did not complete
};

// An HTTPS client whose only trust anchor is the given certificate: the server is accepted
// because it presents exactly that certificate for the requested host, not because TLS errors
// are ignored.
class Client {
  public:
    explicit Client(GTlsDatabase* database) {
        session_ = GObjectPtr<SoupSession>(soup_session_new());
        if (database)
            soup_session_set_tls_database(session_.get(), database);
    }

    Reply get(const std::string& url, const char* origin = nullptr) const {
        Reply reply;
        GObjectPtr<SoupMessage> message(soup_message_new("GET", url.c_str()));
        if (!message) {
            reply.error = "bad URL " + url;
            return reply;
        }
        if (origin) {
            soup_message_headers_replace(soup_message_get_request_headers(message.get()), "Origin",
                                         origin);
        }
        GErrorPtr error;
        gtk::OwnedPtr<GBytes, g_bytes_unref> body(
            soup_session_send_and_read(session_.get(), message.get(), nullptr, error.out()));
        if (!body) {
            reply.error = gtk::gerror_text(error.get());
            return reply;
        }
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
        reply.body.assign(data ? data : "", size);
        reply.status = soup_message_get_status(message.get());
        SoupMessageHeaders* headers = soup_message_get_response_headers(message.get());
        auto header = [headers](const char* name) {
            const char* value = soup_message_headers_get_one(headers, name);
            return std::string(value ? value : "");
        };
        reply.content_type = header("Content-Type");
        reply.cache_control = header("Cache-Control");
        reply.allow_origin = header("Access-Control-Allow-Origin");
        return reply;
    }

  private:
    GObjectPtr<SoupSession> session_;
};

class DemoOriginTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        gtk::GFreePtr<char> dir(g_dir_make_tmp("corvane-demo-origin-XXXXXX", nullptr));
        ASSERT_TRUE(dir);
        dir_ = new fs::path(dir.get());
        ASSERT_EQ(make_cert(), "");

        fs::create_directories(pages_dir());
        std::ofstream(pages_dir() / "remote.html") << "<!doctype html><title>Remote</title>\n";
        std::ofstream(pages_dir() / "data.json") << "{\"remote\":true}\n";
        std::ofstream(*dir_ / "outside.html") << "not for the web\n";
        fs::create_symlink("../outside.html", pages_dir() / "link.html");

        GErrorPtr error;
        database_ = g_tls_file_database_new(cert().c_str(), error.out());
        ASSERT_TRUE(database_) << gtk::gerror_text(error.get());

        origin_ = DemoOrigin::start({"--port", "0", "--cert", cert(), "--key", key(), "--log",
                                     log_file(), "--test-pages", pages_dir(), "--parent-pid",
                                     std::to_string(getpid())})
                      .release();
        ASSERT_TRUE(origin_);
    }

    static void TearDownTestSuite() {
        delete origin_;
        if (database_)
            g_object_unref(database_);
        if (dir_)
            fs::remove_all(*dir_);
        delete dir_;
    }

    // Runs the certificate script on the suite's directory; gives what it printed.
    static std::string make_cert() {
        const char* argv[] = {CORVANE_MAKE_DEMO_CERT, dir_->c_str(), nullptr};
        GErrorPtr error;
        GObjectPtr<GSubprocess> process(
            g_subprocess_newv(argv,
                              static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                            G_SUBPROCESS_FLAGS_STDERR_MERGE),
                              error.out()));
        if (!process)
            return "cannot run make-demo-cert: " + gtk::gerror_text(error.get());
        gtk::GFreePtr<char> output;
        if (!g_subprocess_communicate_utf8(process.get(), nullptr, nullptr, output.out(), nullptr,
                                           error.out())) {
            return gtk::gerror_text(error.get());
        }
        if (!g_subprocess_get_successful(process.get())) {
            return std::string("make-demo-cert failed: ") + (output ? output.get() : "");
        }
        return output ? output.get() : "";
    }

    static std::string cert() { return *dir_ / "demo-origin.pem"; }
    static std::string key() { return *dir_ / "demo-origin.key"; }
    static std::string log_file() { return *dir_ / "requests.log"; }
    static fs::path pages_dir() { return *dir_ / "pages"; }
    static std::string url_at(int port, const std::string& path, const char* host = "localhost") {
        return std::string("https://") + host + ":" + std::to_string(port) + path;
    }
    static std::string url(const std::string& path, const char* host = "localhost") {
        return url_at(origin_->port(), path, host);
    }

    static inline fs::path* dir_ = nullptr;
    static inline GTlsDatabase* database_ = nullptr;
    static inline DemoOrigin* origin_ = nullptr;
};

TEST_F(DemoOriginTest, CertificateScriptKeepsAnExistingPair) {
    const std::string pem = read_file(cert());
    const std::string private_key = read_file(key());
    EXPECT_EQ(make_cert(), "");
    EXPECT_EQ(read_file(cert()), pem);
    EXPECT_EQ(read_file(key()), private_key);
    EXPECT_EQ(fs::status(key()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(DemoOriginTest, TrustRestsOnTheGeneratedCertificateForLocalhostAndLoopback) {
    const Client pinned(database_);
    for (const char* host : {"localhost", "127.0.0.1"}) {
        const Reply reply = pinned.get(url("/", host));
        EXPECT_EQ(reply.error, "") << host;
        EXPECT_EQ(reply.status, 200u) << host;
    }
    // The system's anchors know nothing of the certificate, so TLS is really being checked.
    const Reply unpinned = Client(nullptr).get(url("/"));
    EXPECT_NE(unpinned.error, "");
}

TEST_F(DemoOriginTest, ServesPagesWithTheirQueryEscaped) {
    struct Case {
        std::string path;
        unsigned status;
        std::string content_type;  // empty: whatever libsoup sends with its own refusal
        std::vector<std::string> contains;
        std::vector<std::string> lacks;
    };
    const std::vector<Case> cases = {
        {"/?nativeShell=1&platform=linux&callbackUrl=%3Cb%3E%27x",
         200,
         "text/html; charset=utf-8",
         {"<title>Corvane Workspace</title>", "<h1>Corvane Workspace</h1>", "<input", "<textarea",
          "<dt>platform</dt><dd>linux</dd>", "&lt;b&gt;&#39;x"},
         {"<b>"}},
        {"/supplier.html?nativeShell=1&locale=de-CH",
         200,
         "text/html; charset=utf-8",
         {"<title>Corvane Supplier Workspace</title>", "<dt>locale</dt><dd>de-CH</dd>"},
         {}},
        {"/test/remote.html", 200, "text/html; charset=utf-8", {"<title>Remote</title>"}, {}},
        {"/test/data.json", 200, "application/json", {"{\"remote\":true}"}, {}},
        {"/test/..%2Foutside.html", 400, "", {}, {"not for the web"}},
        {"/test/link.html", 404, "text/plain; charset=utf-8", {}, {"not for the web"}},
        {"/test/%2E%2E/outside.html", 404, "text/plain; charset=utf-8", {}, {"not for the web"}},
        {"/test/missing.html", 404, "text/plain; charset=utf-8", {}, {}},
        {"/index.html", 404, "text/plain; charset=utf-8", {}, {}},
    };
    const Client client(database_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Reply reply = client.get(url(c.path));
        ASSERT_EQ(reply.error, "");
        EXPECT_EQ(reply.status, c.status);
        if (!c.content_type.empty()) {
            EXPECT_EQ(reply.content_type, c.content_type);
        }
        EXPECT_EQ(reply.cache_control, "no-store");
        for (const auto& text : c.contains) {
            EXPECT_NE(reply.body.find(text), std::string::npos) << text;
        }
        for (const auto& text : c.lacks) {
            EXPECT_EQ(reply.body.find(text), std::string::npos) << text;
        }
    }
}

TEST_F(DemoOriginTest, ValidatesRuntimeCallbacks) {
    struct Case {
        std::string query;
        unsigned status;
        nlohmann::json expected;  // for refusals only "ok" is compared; "error" must be a string
    };
    const std::vector<Case> cases = {
        {"?callbackUrl=corva%3A%2F%2Fauth%2Fdone%3Fcode%3Da%26state%3Db",
         200,
         {{"ok", true}, {"callbackUrl", "corva://auth/done?code=a&state=b"}, {"scheme", "corva"}}},
        {"?callbackUrl=https%3A%2F%2Fapp.example%2Fback",
         200,
         {{"ok", true}, {"callbackUrl", "https://app.example/back"}, {"scheme", "https"}}},
        {"?callbackUrl=javascript%3Aalert(1)", 400, {{"ok", false}}},
        {"?callbackUrl=http%3A%2F%2Fapp.example%2F", 400, {{"ok", false}}},
        {"?callbackUrl=auth%2Fdone", 400, {{"ok", false}}},
        {"?callbackUrl=", 400, {{"ok", false}}},
        {"", 400, {{"ok", false}}},
    };
    const Client client(database_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const Reply reply = client.get(url("/api/runtime-callback" + c.query), "shell://localhost");
        ASSERT_EQ(reply.error, "");
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.content_type, "application/json");
        EXPECT_EQ(reply.allow_origin, "shell://localhost");
        EXPECT_EQ(reply.cache_control, "no-store");
        const auto body = nlohmann::json::parse(reply.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << reply.body;
        if (c.status == 200) {
            EXPECT_EQ(body, c.expected);
        } else {
            EXPECT_EQ(body.value("ok", true), false);
            EXPECT_TRUE(body.contains("error") && body["error"].is_string()) << reply.body;
        }
    }
}

TEST_F(DemoOriginTest, LogsEachRequestAsReceived) {
    const Client client(database_);
    ASSERT_EQ(client.get(url("/supplier.html?nativeShell=1&platform=log%20check")).error, "");
    ASSERT_EQ(
        client.get(url("/api/runtime-callback?callbackUrl=corva%3A%2F%2Flog"), "shell://localhost")
            .error,
        "");
    ASSERT_EQ(client.get(url("/nowhere"), "shell://localhost\tforged").error, "");

    const std::string log = read_file(log_file());
    for (const char* line : {
             "GET\t/supplier.html?nativeShell=1&platform=log%20check\t-\n",
             "GET\t/api/runtime-callback?callbackUrl=corva%3A%2F%2Flog\tshell://localhost\n",
             "GET\t/nowhere\tshell://localhost%09forged\n",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "in:\n" << log;
    }
}

// Each way the server is told to stop ends it cleanly, with exit status 0.
TEST_F(DemoOriginTest, StopsWhenItsLifelineEnds) {
    struct Case {
        const char* name;
        bool stdin_lifeline;
        std::function<void(GSubprocess* parent, DemoOrigin& origin)> cut;
    };
    const std::vector<Case> cases = {
        {"parent gone", false,
         [](GSubprocess* parent, DemoOrigin&) {
             g_subprocess_force_exit(parent);
             g_subprocess_wait(parent, nullptr, nullptr);
         }},
        {"stdin closed", true,
         [](GSubprocess*, DemoOrigin& origin) {
             g_output_stream_close(g_subprocess_get_stdin_pipe(origin.process()), nullptr, nullptr);
         }},
        {"SIGTERM", false,
         [](GSubprocess*, DemoOrigin& origin) {
             g_subprocess_send_signal(origin.process(), SIGTERM);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* sleep_argv[] = {"sleep", "600", nullptr};
        GObjectPtr<GSubprocess> parent(
            g_subprocess_newv(sleep_argv, G_SUBPROCESS_FLAGS_NONE, nullptr));
        ASSERT_TRUE(parent);
        std::vector<std::string> args{"--port", "0", "--cert", cert(), "--key", key()};
        args.insert(args.end(), {"--parent-pid", g_subprocess_get_identifier(parent.get())});
        if (c.stdin_lifeline) {
            args.push_back("--stdin-lifeline");
        }
        auto origin = DemoOrigin::start(args, c.stdin_lifeline);
        ASSERT_TRUE(origin);
        ASSERT_EQ(Client(database_).get(url_at(origin->port(), "/")).status, 200u);

        c.cut(parent.get(), *origin);
        EXPECT_EQ(origin->wait_for_exit(), std::optional<int>(0));
        g_subprocess_force_exit(parent.get());
        g_subprocess_wait(parent.get(), nullptr, nullptr);
    }
}

}  // namespace
}  // namespace corvane
