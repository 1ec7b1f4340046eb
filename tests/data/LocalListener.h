#pragma once
// A TCP port on 127.0.0.1 that counts connection attempts: proof that a parser or stylesheet did
// not reach for the network, whether or not the machine has one. Connections are closed at once so
// that a client that did connect fails quickly instead of waiting for an answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace banneret::test {

class LocalListener {
public:
    LocalListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd, 4) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port = ntohs(addr.sin_port);
        worker = std::thread([this] {
            while (!stop.load()) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    const int client = ::accept(fd, nullptr, nullptr);
                    if (client >= 0) {
                        ++contacts;
                        ::close(client);
                    }
                }
            }
        });
    }
    ~LocalListener() {
        stop = true;
        if (worker.joinable())
            worker.join();
        if (fd >= 0)
            ::close(fd);
    }
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    bool Ok() const { return port != 0; }
    std::string Url(const std::string& file) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + file;
    }
    int Contacts() const { return contacts.load(); }

private:
    int fd = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> contacts{0};
    std::thread worker;
};

} // namespace banneret::test
