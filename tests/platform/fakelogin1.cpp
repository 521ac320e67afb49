// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A stand-in for logind's sleep questions on a private bus:
//
//     fakelogin1 ADDRESS NAME [METHOD=ANSWER]...
//
// connects to the bus at ADDRESS, owns NAME (taking it from an earlier stand-in) and answers each METHOD of
// org.freedesktop.login1.Manager at /org/freedesktop/login1 with ANSWER: "error" (an error
// reply), "int" (the number 1 instead of a string), "empty" (a reply without arguments),
// "silent" (no reply at all), "fd" (a file descriptor, as Inhibit gives: the stand-in keeps the
// other end and sees when it is closed) or any other word, sent as the string answer. Methods not
// named, other objects and other interfaces get the bus' usual "unknown" errors; "*=ANSWER"
// answers every method of every object and interface so, as a service that has hung would
// with "*=silent". "ListSessions=sessions:N" lists N users' sessions (and the greeter's own),
// whose Properties.GetAll tells their class and state as logind does. Prints
// "ready" once NAME is owned and runs until it is killed or the bus goes away.
//
// A line "called METHOD" on its standard input is answered "yes" when METHOD of any object was
// called, "no" when not. Lines on its standard input send logind's signals: "sleep" (PrepareForSleep true), "wake"
// (PrepareForSleep false) and "activate ID" (seat0's ActiveSession changes to session ID); each
// is answered by "sent". A "sleep" while descriptors it gave out are open waits, as logind
// does, up to 5 s for them to be closed, and answers "released" when they were, "held" when not.

#include <dbus/dbus.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

const char managerPath[] = "/org/freedesktop/login1";
const char managerInterface[] = "org.freedesktop.login1.Manager";

void sendAndUnref(DBusConnection* connection, DBusMessage* message)
{
    if (message) {
        dbus_connection_send(connection, message, nullptr);
        dbus_message_unref(message);
    }
}

/// The methods called so far.
std::set<std::string> called;

/// The ends kept of the descriptors given out: each reads end-of-file once its holder has closed it.
std::vector<int> givenOut;

/// Waits up to @p ms for every descriptor given out to be closed by its holder.
bool allReleased(int ms)
{
    for (int waited = 0; !givenOut.empty() && waited < ms; waited += 10) {
        for (auto kept = givenOut.begin(); kept != givenOut.end();) {
            pollfd end = { *kept, POLLIN, 0 };
            if (poll(&end, 1, 0) > 0) {
                close(*kept);
                kept = givenOut.erase(kept);
            } else {
                ++kept;
            }
        }
        if (!givenOut.empty())
            usleep(10000);
    }
    return givenOut.empty();
}

/// Appends a dictionary entry @p key of the string @p value to @p dictionary.
void appendEntry(DBusMessageIter* dictionary, const char* key, const char* value)
{
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dictionary, &entry);
}

/**
 * Answers ListSessions with @p count users' sessions "u1".. and the greeter's "c1", and GetAll of
 * a session object with its class and state; true when @p call was one of those.
 */
bool answerSessions(DBusConnection* connection, DBusMessage* call, int count)
{
    const std::string sessionPrefix = std::string(managerPath) + "/session/";
    const std::string path = dbus_message_get_path(call) ? dbus_message_get_path(call) : "";
    DBusMessage* reply = nullptr;
    DBusMessageIter args, array;
    if (path == managerPath && dbus_message_is_method_call(call, managerInterface, "ListSessions")) {
        reply = dbus_message_new_method_return(call);
        dbus_message_iter_init_append(reply, &args);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(susso)", &array);
        for (int i = 0; i <= count; ++i) {
            const std::string id = i == 0 ? "c1" : "u" + std::to_string(i);
            const std::string user = i == 0 ? "lightdm" : "user" + std::to_string(i);
            const std::string object = sessionPrefix + id;
            const char *idText = id.c_str(), *userText = user.c_str(), *seat = "seat0", *objectText = object.c_str();
            const dbus_uint32_t uid = 1000 + i;
            DBusMessageIter session;
            dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &session);
            dbus_message_iter_append_basic(&session, DBUS_TYPE_STRING, &idText);
            dbus_message_iter_append_basic(&session, DBUS_TYPE_UINT32, &uid);
            dbus_message_iter_append_basic(&session, DBUS_TYPE_STRING, &userText);
            dbus_message_iter_append_basic(&session, DBUS_TYPE_STRING, &seat);
            dbus_message_iter_append_basic(&session, DBUS_TYPE_OBJECT_PATH, &objectText);
            dbus_message_iter_close_container(&array, &session);
        }
        dbus_message_iter_close_container(&args, &array);
    } else if (path.rfind(sessionPrefix, 0) == 0
        && dbus_message_is_method_call(call, "org.freedesktop.DBus.Properties", "GetAll")) {
        reply = dbus_message_new_method_return(call);
        dbus_message_iter_init_append(reply, &args);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &array);
        const bool greeter = path == sessionPrefix + "c1";
        appendEntry(&array, "Class", greeter ? "greeter" : "user");
        appendEntry(&array, "State", greeter ? "active" : "online");
        dbus_message_iter_close_container(&args, &array);
    } else {
        return false;
    }
    sendAndUnref(connection, reply);
    return true;
}

void answer(DBusConnection* connection, DBusMessage* call, const std::map<std::string, std::string>& answers)
{
    if (const char* member = dbus_message_get_member(call))
        called.insert(member);
    if (const auto listed = answers.find("ListSessions"); listed != answers.end()
        && listed->second.rfind("sessions:", 0) == 0
        && answerSessions(connection, call, std::stoi(listed->second.substr(9))))
        return;
    auto found = answers.find("*");
    if (found == answers.end()) {
        if (std::strcmp(dbus_message_get_path(call), managerPath) != 0) {
            sendAndUnref(connection, dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_OBJECT, "No such object"));
            return;
        }
        const char* interface = dbus_message_get_interface(call);
        found = answers.find(dbus_message_get_member(call));
        if (!interface || std::strcmp(interface, managerInterface) != 0 || found == answers.end()) {
            sendAndUnref(connection, dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "No such method"));
            return;
        }
    }

    const std::string& value = found->second;
    if (value == "silent")
        return;
    if (value == "error") {
        sendAndUnref(connection, dbus_message_new_error(call, DBUS_ERROR_ACCESS_DENIED, "Not for you"));
        return;
    }
    DBusMessage* reply = dbus_message_new_method_return(call);
    if (value == "fd") {
        int ends[2];
        if (pipe(ends) == 0) {
            dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &ends[1], DBUS_TYPE_INVALID);
            close(ends[1]);
            givenOut.push_back(ends[0]);
        }
    } else if (value == "int") {
        const dbus_int32_t one = 1;
        dbus_message_append_args(reply, DBUS_TYPE_INT32, &one, DBUS_TYPE_INVALID);
    } else if (value != "empty") {
        const char* text = value.c_str();
        dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    }
    sendAndUnref(connection, reply);
}

/// Sends the signal a line of standard input asks for.
void emitSignal(DBusConnection* connection, const std::string& line)
{
    if (line.rfind("called ", 0) == 0) {
        std::printf("%s\n", called.count(line.substr(7)) ? "yes" : "no");
        std::fflush(stdout);
        return;
    }
    DBusMessage* signal = nullptr;
    const bool sleep = line == "sleep";
    const bool held = !givenOut.empty();
    if (sleep || line == "wake") {
        signal = dbus_message_new_signal(managerPath, managerInterface, "PrepareForSleep");
        const dbus_bool_t sleeping = sleep ? TRUE : FALSE;
        dbus_message_append_args(signal, DBUS_TYPE_BOOLEAN, &sleeping, DBUS_TYPE_INVALID);
    } else if (line.rfind("activate ", 0) == 0) {
        const std::string id = line.substr(9);
        const std::string sessionPath = std::string(managerPath) + "/session/" + id;
        signal = dbus_message_new_signal(
            "/org/freedesktop/login1/seat/seat0", "org.freedesktop.DBus.Properties", "PropertiesChanged");
        DBusMessageIter args, changed, entry, variant, session, invalidated;
        const char* interface = "org.freedesktop.login1.Seat";
        const char* key = "ActiveSession";
        const char* idText = id.c_str();
        const char* pathText = sessionPath.c_str();
        dbus_message_iter_init_append(signal, &args);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &changed);
        dbus_message_iter_open_container(&changed, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "(so)", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &session);
        dbus_message_iter_append_basic(&session, DBUS_TYPE_STRING, &idText);
        dbus_message_iter_append_basic(&session, DBUS_TYPE_OBJECT_PATH, &pathText);
        dbus_message_iter_close_container(&variant, &session);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&changed, &entry);
        dbus_message_iter_close_container(&args, &changed);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &invalidated);
        dbus_message_iter_close_container(&args, &invalidated);
    }
    sendAndUnref(connection, signal);
    dbus_connection_flush(connection);
    const char* said = signal ? "sent" : "unknown";
    if (signal && sleep && held)
        said = allReleased(5000) ? "released" : "held";
    std::printf("%s\n", said);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ADDRESS NAME [METHOD=ANSWER]...\n", argv[0]);
        return 2;
    }
    std::map<std::string, std::string> answers;
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "%s: expected METHOD=ANSWER, got \"%s\"\n", argv[0], argv[i]);
            return 2;
        }
        answers[argument.substr(0, equals)] = argument.substr(equals + 1);
    }

    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(argv[1], &error);
    if (!connection || !dbus_bus_register(connection, &error)) {
        std::fprintf(stderr, "%s: cannot join the bus: %s\n", argv[0], error.message);
        return 1;
    }
    if (dbus_bus_request_name(connection, argv[2],
            DBUS_NAME_FLAG_DO_NOT_QUEUE | DBUS_NAME_FLAG_ALLOW_REPLACEMENT | DBUS_NAME_FLAG_REPLACE_EXISTING, &error)
        != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "%s: cannot own %s: %s\n", argv[0], argv[2], error.message ? error.message : "taken");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    int busFd = -1;
    dbus_connection_get_unix_fd(connection, &busFd);
    std::string pending;
    bool input = true;
    while (dbus_connection_read_write(connection, 0)) {
        while (DBusMessage* message = dbus_connection_pop_message(connection)) {
            if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
                answer(connection, message, answers);
            dbus_message_unref(message);
        }
        pollfd fds[2] = { { busFd, POLLIN, 0 }, { STDIN_FILENO, short(input ? POLLIN : 0), 0 } };
        if (poll(fds, 2, -1) < 0)
            break;
        if (!(fds[1].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
        if (got <= 0) {
            input = false;
            continue;
        }
        pending.append(buffer, size_t(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            emitSignal(connection, pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return 0;
}
