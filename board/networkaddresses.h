#pragma once

#include <QString>

#include <vector>

namespace tarvelon {

// How a phone is likely to reach an address of this computer.
enum class InterfaceKind { Wireless, Wired, Virtual, Loopback };

// One IPv4 address of this computer and the interface it sits on.
struct NetworkAddress {
    QString ip;
    QString interfaceName;
    InterfaceKind kind = InterfaceKind::Wired;

    bool operator==(const NetworkAddress&) const = default;
};

// The kind of an interface from what the system says and, where it says
// little (bridges, tunnels and wireless cards often report "Ethernet"), its name.
InterfaceKind interfaceKindOf(const QString& name, bool systemSaysWireless, bool systemSaysVirtual,
                              bool loopback);

// Whether `ip` is an IPv4 address of a home or club network (10/8, 172.16/12, 192.168/16).
bool isPrivateIPv4(const QString& ip);

// The likeliest address for a phone first: a private address on a wireless
// interface, then wired, then virtual ones, loopback last; a private address
// before a public one of the same kind; otherwise as given.
std::vector<NetworkAddress> likeliestFirst(std::vector<NetworkAddress> addresses);

// The IPv4 addresses of this computer's interfaces that are up, loopback included.
std::vector<NetworkAddress> machineAddresses();

} // namespace tarvelon
