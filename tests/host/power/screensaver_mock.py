'''python-dbusmock template: the freedesktop screen saver service

Inhibit hands out cookies from 1000 up and remembers who asked; UnInhibit
forgets a known cookie and refuses an unknown one. ActiveInhibitors lets a
test see what is held.
'''

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, _parameters):
    mock.next_cookie = 1000
    mock.inhibitors = {}
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'ss', 'u', '''ret = self.next_cookie
self.next_cookie += 1
self.inhibitors[ret] = args[0] + ": " + args[1]
'''),
        ('UnInhibit', 'u', '', '''if args[0] not in self.inhibitors:
    raise dbus.exceptions.DBusException("no such cookie", name="org.freedesktop.DBus.Error.InvalidArgs")
del self.inhibitors[args[0]]
'''),
        ('ActiveInhibitors', '', 'a{us}', 'ret = dict(self.inhibitors)'),
    ])
