#include "platform/socketguard.h"

#include <linux/filter.h>
#include <sys/socket.h>

#include <vector>

bool PlatformAdmitOnly(qintptr socket, const QHostAddress &peer)
{
    // A classic socket filter, run by the kernel on every segment before the socket sees it: a SYN from any other
    // source is dropped, so the stranger's handshake never completes. It reads the IP header through SKF_NET_OFF
    // and compares the version and the source address, word by word in network order.
    quint32 version = 0;
    quint32 sourceOffset = 0;
    std::vector<quint32> words;
    bool isIPv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIPv4); // an IPv4-mapped address arrives as IPv4
    if (isIPv4) {
        version = 4;
        sourceOffset = 12;
        words.push_back(ipv4);
    } else if (peer.protocol() == QAbstractSocket::IPv6Protocol) {
        version = 6;
        sourceOffset = 8;
        const Q_IPV6ADDR ipv6 = peer.toIPv6Address();
        for (int i = 0; i < 16; i += 4)
            words.push_back(quint32(ipv6[i]) << 24 | quint32(ipv6[i + 1]) << 16 | quint32(ipv6[i + 2]) << 8 |
                            quint32(ipv6[i + 3]));
    } else {
        return false;
    }

    const quint32 net = static_cast<quint32>(SKF_NET_OFF);
    const int last = 3 + 2 * static_cast<int>(words.size()) + 1; // the index of the "drop" instruction
    std::vector<sock_filter> program;
    const auto jumpUnlessEqual = [&](quint32 value) {
        const auto toDrop = static_cast<quint8>(last - static_cast<int>(program.size()) - 1);
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, toDrop));
    };
    program.push_back(BPF_STMT(BPF_LD | BPF_B | BPF_ABS, net));
    program.push_back(BPF_STMT(BPF_ALU | BPF_RSH | BPF_K, 4));
    jumpUnlessEqual(version);
    for (size_t i = 0; i < words.size(); ++i) {
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, net + sourceOffset + 4 * static_cast<quint32>(i)));
        jumpUnlessEqual(words[i]);
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu)); // the whole segment
    program.push_back(BPF_STMT(BPF_RET | BPF_K, 0));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) == 0;
}
