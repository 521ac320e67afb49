// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The login widget's greeting line and host choice.
#include "LoginWidget.h"

#include "LoginWidget_p.h"

#include <QComboBox>
#include <QLabel>

#include <sys/utsname.h>

// An empty greeting falls back to the translated "Welcome to " followed by %h, so the host is
// still filled in by fillGreetString().
void LoginWidget::setGreetString(const QString& greetString)
{
    d->m_greetString = greetString.isEmpty() ? tr("Welcome to ") + QStringLiteral("%h") : greetString;
}

void LoginWidget::setHostname(const QString& host)
{
    // An empty host keeps whatever greeting the label already shows.
    if (!host.isEmpty())
        d->m_hostnameLabel->setText(fillGreetString(host));
}

QString LoginWidget::fillGreetString(const QString& host) const
{
    QString result;
    const QString& greet = d->m_greetString;
    // The greeting is read one character at a time. Each % swallows the next character as its
    // code, so "Hi %h, %%" with host "a" gives "Hi a, %".
    for (int i = 0; i < greet.size(); ++i) {
        const QChar c = greet.at(i);
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        // A trailing % reads a null code and takes the default branch; the ++i then ends the loop.
        const QChar code = i + 1 < greet.size() ? greet.at(i + 1) : QChar();
        ++i;
        // Zero-filled so that, if uname() fails, each field reads as an empty string.
        struct utsname system = {};
        const auto field = [](const char* value) { return QString::fromLocal8Bit(value); };
        switch (code.unicode()) {
        case '%':
            result += QLatin1Char('%');
            break;
        case 'd':
            result += QString::fromLocal8Bit(qgetenv("DISPLAY"));
            break;
        case 'h':
            result += host;
            break;
        case 'm':
        case 'n':
        case 'r':
        case 's':
            uname(&system);
            // %n keeps only the node name before its first dot, so "box.lan" shows as "box".
            if (code == QLatin1Char('m'))
                result += field(system.machine);
            else if (code == QLatin1Char('n'))
                result += field(system.nodename).section(QLatin1Char('.'), 0, 0);
            else if (code == QLatin1Char('r'))
                result += field(system.release);
            else
                result += field(system.sysname);
            break;
        // An unknown code puts a translated marker in the greeting in place of both characters.
        default:
            result += QObject::tr("[fix nimb-dmrc]",
                "an undefined %X placeholder wrongly given in the config file 'nimb-dmrc', "
                "telling the user to fix it");
            break;
        }
    }
    return result;
}

void LoginWidget::updateHostsList(const QStringList& hosts)
{
    d->m_hostsComboBox->setVisible(!hosts.isEmpty());
    if (hosts.isEmpty())
        return;
    // After a rebuild, the host chosen before stays chosen if it is still listed; otherwise the
    // first host is chosen.
    const QString remembered = d->m_hostsComboBox->currentText();
    QStringList current;
    for (int i = 0; i < d->m_hostsComboBox->count(); ++i)
        current << d->m_hostsComboBox->itemText(i);
    // An identical list leaves the combo box untouched, selection included.
    if (current == hosts)
        return;
    d->m_hostsComboBox->clear();
    d->m_hostsComboBox->addItems(hosts);
    const int index = hosts.indexOf(remembered);
    d->m_hostsComboBox->setCurrentIndex(index >= 0 ? index : 0);
}

QString LoginWidget::currentHostname() const
{
    return d->m_hostsComboBox->currentText();
}

void LoginWidget::setCurrentHostname(const QString& host)
{
    // Only an exact, case-sensitive match is selected; any other name is set as the combo box's
    // text.
    const int index = d->m_hostsComboBox->findText(host, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        d->m_hostsComboBox->setCurrentIndex(index);
    else
        d->m_hostsComboBox->setCurrentText(host);
}
