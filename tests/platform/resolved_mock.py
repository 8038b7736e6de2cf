'''The local caching resolver's manager object with its name servers, for tests.

Parameters: "DNS", a list of texts, each an IPv4 or IPv6 address with an optional "%" and the
index of the link it belongs to ("fe80::1%2"). The mock interface's SetServers(as) replaces them.
'''

import socket

import dbus
import dbus.service

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.resolve1'
MAIN_OBJ = '/org/freedesktop/resolve1'
MAIN_IFACE = 'org.freedesktop.resolve1.Manager'
SYSTEM_BUS = True


def servers(texts):
    '''The value of the "DNS" property, a(iiay), for texts like "10.0.0.53" or "fe80::1%2".'''
    value = dbus.Array([], signature='(iiay)')
    for text in texts:
        address, _, link = text.partition('%')
        family = socket.AF_INET6 if ':' in address else socket.AF_INET
        raw = socket.inet_pton(family, address)
        value.append(dbus.Struct((dbus.Int32(int(link or 0)), dbus.Int32(family),
                                  dbus.Array([dbus.Byte(b) for b in raw], signature='y')),
                                 signature='iiay'))
    return value


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'DNS': servers(parameters.get('DNS', [])),
    }, signature='sv'))


@dbus.service.method(MOCK_IFACE, in_signature='as', out_signature='')
def SetServers(self, texts):
    self.Set(MAIN_IFACE, 'DNS', servers(texts))
