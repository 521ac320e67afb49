// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SecretText.h"

#include "HostReport.h"

#include <cstring>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

SecretText::~SecretText()
{
    release();
}

void SecretText::assign(const QString& text)
{
    // Pages are mapped anew only when the text leaves no spare character. With 4096-byte pages, 10
    // characters take (11×2+4095)/4096×4096 = 4096 bytes, a capacity of 2048.
    if (std::size_t(text.size()) >= m_capacity) {
        release();
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = (std::size_t(text.size() + 1) * sizeof(QChar) + page - 1) / page * page;
        void* area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED) {
            reportOnStderr(QStringLiteral("no memory for a secret; the login cannot go on"));
            // Once the old pages are released, the secret stays empty.
            return;
        }
        madvise(area, bytes, MADV_DONTDUMP);
        // Without the lock the secret may reach swap, but it is still overwritten when it goes.
        static bool lockRefused = false;
        // The static flag means the refusal is reported once per process, not at each assign.
        if (mlock(area, bytes) != 0 && !lockRefused) {
            lockRefused = true;
            reportOnStderr(QStringLiteral("secrets cannot be locked in memory (RLIMIT_MEMLOCK)"));
        }
        m_data = static_cast<QChar*>(area);
        m_capacity = bytes / sizeof(QChar);
    }
    // The whole capacity is cleared first, so a shorter secret keeps no tail of the one before.
    explicit_bzero(m_data, m_capacity * sizeof(QChar));
    std::memcpy(m_data, text.constData(), std::size_t(text.size()) * sizeof(QChar));
    m_length = text.size();
}

QString SecretText::view() const
{
    return m_length ? QString::fromRawData(m_data, m_length) : QString();
}

void SecretText::wipe()
{
    if (m_data)
        explicit_bzero(m_data, m_capacity * sizeof(QChar));
    m_length = 0;
}

void SecretText::release()
{
    if (!m_data)
        return;
    wipe();
    // The mapped length is always a whole number of pages and of QChars, so it is capacity times
    // the size of a QChar.
    munmap(m_data, m_capacity * sizeof(QChar));
    m_data = nullptr;
    m_capacity = 0;
}
