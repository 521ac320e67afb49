<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>FallbackLoginForm</name>
    <message>
        <source>Log in</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>Log in to %1</source>
        <translation>Вход в %1</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Имя пользователя</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Starting the session…</source>
        <translation>Запуск сеанса…</translation>
    </message>
    <message>
        <source>Logging in is not possible: the greeter has no authentication.</source>
        <translation>Вход невозможен: экран входа не подключён к аутентификации.</translation>
    </message>
    <message>
        <source>Login failed. Check the user name and the password.</source>
        <translation>Вход не выполнен. Проверьте имя пользователя и пароль.</translation>
    </message>
    <message>
        <source>Password expired</source>
        <translation>Срок действия пароля истёк</translation>
    </message>
    <message>
        <source>The password has expired. New password:</source>
        <translation>Срок действия пароля истёк. Новый пароль:</translation>
    </message>
    <message>
        <source>Repeat the new password:</source>
        <translation>Повторите новый пароль:</translation>
    </message>
</context>
<context>
    <name>GreetdBackend</name>
    <message>
        <source>login:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>A user name is needed.</source>
        <translation>Нужно имя пользователя.</translation>
    </message>
    <message>
        <source>The display manager refused the login.</source>
        <translation>Диспетчер дисплеев отказал во входе.</translation>
    </message>
</context>
<context>
    <name>GreeterHost</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Перезагрузить</translation>
    </message>
    <message>
        <source>Shut down</source>
        <translation>Выключить</translation>
    </message>
    <message>
        <source>Sessions open on this computer: %1. Their unsaved work will be lost.</source>
        <translation>Открытых сеансов на этом компьютере: %1. Несохранённые данные в них будут потеряны.</translation>
    </message>
    <message>
        <source>Restart anyway?</source>
        <translation>Всё равно перезагрузить?</translation>
    </message>
    <message>
        <source>Shut down anyway?</source>
        <translation>Всё равно выключить?</translation>
    </message>
</context>
<context>
    <name>HostBackend</name>
    <message>
        <source>The display manager cannot be reached.</source>
        <translation>Нет связи с диспетчером дисплеев.</translation>
    </message>
    <message>
        <source>The user name is too long.</source>
        <translation>Слишком длинное имя пользователя.</translation>
    </message>
    <message>
        <source>The answer is too long: at most %1 bytes can be sent. Please start again.</source>
        <translation>Слишком длинный ответ: можно передать не более %1 байт. Начните вход заново.</translation>
    </message>
    <message>
        <source>The session &quot;%1&quot; could not be started.</source>
        <translation>Не удалось запустить сеанс «%1».</translation>
    </message>
</context>
<context>
    <name>LogindSeat</name>
    <message>
        <source>terminal %1</source>
        <translation>терминал %1</translation>
    </message>
    <message>
        <source>display %1, terminal %2</source>
        <translation>дисплей %1, терминал %2</translation>
    </message>
</context>
<context>
    <name>PamConversation</name>
    <message>
        <source>Fingerprint recognised. Press Enter to log in.</source>
        <translation>Отпечаток пальца распознан. Нажмите Enter, чтобы войти.</translation>
    </message>
    <message>
        <source>Your password has expired and must be changed before you can log in here. Log in on a text console (for example Ctrl+Alt+F3) to change it, then come back.</source>
        <translation>Срок действия пароля истёк: войти здесь можно только после его смены. Войдите в текстовую консоль (например, Ctrl+Alt+F3), смените пароль и вернитесь сюда.</translation>
    </message>
</context>
</TS>
