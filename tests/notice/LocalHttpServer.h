#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: it answers every request with one fixed response,
// or accepts connections and never answers.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vornakel::testkit {

class LocalHttpServer {
public:
    enum class Mode { Answer, NeverAnswer };

    explicit LocalHttpServer(std::string response, Mode mode = Mode::Answer);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    // The request lines received so far ("GET /path HTTP/1.1").
    std::vector<std::string> requests() const;

    // A complete response with the status line, a length and the body.
    static std::string response(const std::string& body, const std::string& status = "200 OK",
                                const std::string& extraHeaders = {});

    // A port on 127.0.0.1 where nothing listens.
    static int unusedPort();

private:
    void serve();
    void handle(int connection);

    std::string response_;
    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> heldConnections_;
    std::thread thread_;
};

} // namespace vornakel::testkit
