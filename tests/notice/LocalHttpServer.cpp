#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vornakel::testkit {

namespace {

int listenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the kernel picks a free one, which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    return fd;
}

bool readable(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    // The result is true only when poll reports the descriptor ready; a timeout or an error gives
    // false.
    return ::poll(&p, 1, milliseconds) > 0;
}

} // namespace

LocalHttpServer::LocalHttpServer(std::string response, Mode mode) : response_(std::move(response)), mode_(mode)
{
    // The listener is opened before the thread starts, so port_ is already set when the
    // constructor returns.
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The serve loop sees this flag within one 20 ms poll and returns, which lets join complete.
    stopping_ = true;
    thread_.join();
    // Held connections are closed only after the join, because the server thread adds to this
    // list.
    for (int fd : heldConnections_)
        ::close(fd);
    ::close(listener_);
}

std::vector<std::string> LocalHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string LocalHttpServer::response(const std::string& body, const std::string& status,
                                      const std::string& extraHeaders)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

int LocalHttpServer::unusedPort()
{
    int port = 0;
    ::close(listenOnLoopback(port));
    // The returned port has no listener once the socket is closed, but nothing reserves it for the
    // caller.
    return port;
}

void LocalHttpServer::serve()
{
    while (!stopping_) {
        // The short timeout makes the loop check stopping_ again every 20 ms.
        if (!readable(listener_, 20))
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            handle(connection);
    }
}

void LocalHttpServer::handle(int connection)
{
    std::string request;
    char buffer[4096];
    // Reading stops at the blank line that ends the headers, at end of stream or on an error, or
    // when stopping is requested.
    while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
        if (!readable(connection, 20))
            continue;
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        if (n <= 0)
            break;
        request.append(buffer, std::size_t(n));
    }
    {
        std::lock_guard lock(mutex_);
        // The recorded line runs up to the first CRLF, or is the whole text when none arrived.
        requests_.push_back(request.substr(0, request.find("\r\n")));
        if (mode_ == Mode::NeverAnswer) {
            // A held connection is never answered; it stays open until the destructor closes it.
            heldConnections_.push_back(connection);
            return;
        }
    }
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the test.
    // The shutdown after the loop marks the end of a body sent without a length.
    for (std::size_t sent = 0; sent < response_.size();) {
        const ssize_t n = ::send(connection, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += std::size_t(n);
    }
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}

} // namespace vornakel::testkit
