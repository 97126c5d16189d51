#pragma once

#include <QDBusConnection>

enum class DesktopBus { System, Session };

// A connection to the system or the session bus, made at the first call for an address and kept; a
// disconnected one when there is no such bus. The address is read at every call from DBUS_SYSTEM_BUS_ADDRESS
// or DBUS_SESSION_BUS_ADDRESS, else the usual socket. A session bus is never launched just for this program.
// Any thread may call it.
QDBusConnection DesktopBusConnection(DesktopBus bus);
