// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PinOutput.h"
#include "PinPrompt.h"
#include "ProcessGuard.h"
#include "PromptTranslations.h"
#include "Secrets.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>

namespace
{

bool asksForHelp(int argc, char** argv)
{
    if (argc < 2)
        return true;
    // With more arguments a caller passes a question, whatever its first word is.
    return argc == 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0);
}

bool asksForVersion(int argc, char** argv)
{
    return argc == 2 && qstrcmp(argv[1], "--version") == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (asksForHelp(argc, argv)) {
        std::fputs("codegate PIN1LABELTXT or PIN2LABELTXT\n", stderr);
        return 0;
    }
    // On standard output, as every program prints its version: no caller that reads a PIN
    // passes this word alone.
    if (asksForVersion(argc, argv)) {
        std::fputs("codegate " VESTIBULE_VERSION "\n", stdout);
        return 0;
    }
    // A PIN is typed here: no other process of the user reads this memory, no crash writes it
    // out, and what is freed (a key event's text) is overwritten. Again after the re-execution,
    // which makes the program dumpable.
    ProcessGuard::forbidDumps();
    ProcessGuard::scrubFreedMemory(argv);

    // Taken before QApplication removes the options it knows from argv.
    const bool currentPinMode = qstrcmp(argv[1], "PIN1LABELTXT") == 0;

    PinOutput output;

    // Russian is the prompt's default language; a caller's own LANG, even an empty one, stays.
    if (!qEnvironmentVariableIsSet("LANG"))
        qputenv("LANG", QByteArrayLiteral("ru_RU.UTF-8"));

    QApplication app(argc, argv);
    PromptTranslations::install();
    // The fields keep the PIN in locked pages, in no undo history, and away from screen readers.
    Secrets::guardFields();

    QString pin = PinPrompt::ask(currentPinMode);
    const bool written = output.write(pin);
    Secrets::wipe(pin);
    if (!written) {
        // The caller would otherwise take an exit status of 0 for a PIN it never received.
        std::fputs("codegate: can't write the PIN to standard output\n", stderr);
        return 1;
    }
    return 0;
}
