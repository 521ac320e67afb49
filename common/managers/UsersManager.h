// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "Manager.h"
#include "PasswdLine.h"
#include "UserData.h"
#include "vestibule_common_export.h"

#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>

/**
 * The greeter's model of the people who may log in: the users to show, the preselection
 * settings, and the token users that follow the token-user file. Built once by the host;
 * afterwards the token flags change, and users the host learns of later are added.
 */
class VESTIBULE_COMMON_EXPORT UsersManager : public QObject, public Manager
{
    Q_OBJECT
public:
    static const QString ID; ///< "users"

    /// Which user the theme preselects when no single token user decides it.
    enum PreselUser : int32_t {
        PreselNone = 0,
        PreselPrevious = 1, ///< the user kept by the previous-user store
        PreselDefault = 2, ///< defaultUser()
    };
    Q_ENUM(PreselUser)

    /// The login page the theme opens first.
    enum FirstScreen : int32_t {
        AutoScreen = 0, ///< the user-name page in a domain, else nothing forced
        UserInfoScreen = 1, ///< nothing forced: the preselected user decides
        EnterUsernameScreen = 2, ///< always the user-name page
    };
    Q_ENUM(FirstScreen)

    /**
     * @p passwdLines in display order; @p faces by login name, "" holding the default face.
     * With @p tokenUsersOnly only users whose token is present are offered; with
     * @p userListEnabled false no list is offered at all; @p showUserList decides what a
     * change of the token file announces.
     */
    UsersManager(const QList<PasswdLine>& passwdLines, const QMap<QString, QIcon>& faces, bool tokenUsersOnly,
        bool userListEnabled, QString defaultUser, UsersManager::PreselUser preselUser, bool userCompletion,
        UsersManager::FirstScreen firstScreen, bool showUserList, QObject* parent = nullptr);
    ~UsersManager() override;

    /// The users to offer: all, or only those whose token is present; none without a user list.

    UsersData users() const;
    /// The users whose token is present.
    UsersData tokenUsers() const;
    /// The user preselected with PreselDefault.
    QString defaultUser() const;
    /// Which user the theme preselects.
    PreselUser preselUser() const;
    /// Whether typed names are completed from the users.
    bool userCompletion() const;
    /// The login page the theme opens first.
    FirstScreen firstScreen() const;
    /// Whether users() offers only the users whose token is present.
    bool tokenUsersOnly() const;
    /// Whether a user list is offered at all.
    bool userListEnabled() const;
    /// In a domain, token users are looked up in the user database, not in the list.
    void setInDomain(bool inDomain);
    /**
     * Adds the accounts of @p passwdLines not offered yet, each with its face from @p faces
     * ("" holding the default face), in login-name order among the others, and announces the
     * new list through usersChanged(). For users who arrive after the screen is built, from a
     * user database that is enumerated slowly: an addition to the list of the constructor.
     */
    void addUsers(const QList<PasswdLine>& passwdLines, const QMap<QString, QIcon>& faces);
    /**
     * Gives the users named in @p faces those pictures and announces the new list through
     * usersChanged() when any changed. For faces read after the screen is built, from home
     * directories that may answer slowly: an addition to the list of the constructor.
     */
    void setFaces(const QMap<QString, QIcon>& faces);
    /**
     * Shows @p hostname with every user, those to come included, instead of the machine's
     * own name (getHostname()), and announces the new list through usersChanged() when it
     * changed: for a host that stands for another machine, as the preview does for its
     * scenario's. An addition to the list of the constructor.
     */
    void setHostname(const QString& hostname);

    /// The local host name, or "localhost" when the system does not tell.
    static QString getHostname();

    /// The account @p name from the user database; an empty record when there is none.

    UserData userInSystem(const QString& name) const;
    /// @p name when its token is present, from the database in a domain, else from the list.
    UserData tokenUser(const QString& name) const;
    /// @p name from the user database when its token is present; else an empty record.
    UserData tokenUserSystem(const QString& name) const;
    /// @p name from the list when its token is present; else an empty record.
    UserData tokenUserInternalList(const QString& name) const;
    /// The one user whose token is present; an empty record for none or several.
    UserData singleTokenUser() const;
    /// The one account of @p names the user database knows; an empty record for none or several.
    UserData singleTokenUserSystemFromList(const QStringList& names) const;
    /// The one user of @p users with a token; an empty record for none or several.
    UserData singleTokenUserFromInternalList(const QList<UserData>& users) const;

Q_SIGNALS:
    /// The list to show has changed (after a change of the token file).
    void usersChanged(const UsersData& users);
    /// To the host: which session type did this user use last? Answered by updateLastUserSession.
    void askPamForLastUserSession(const QString& username);
    /// From the host: the session type the user asked about used last.
    void updateLastUserSession(const QString& sessionType);
    /// After a token change without a user list: the one token user, or an empty record.
    void selectedSingleTokenUser(const UserData& user);

public Q_SLOTS:
    /// The token file now names @p tokenUsersList: marks the users and announces the change.
    void tokenUsersChanged(const QStringList& tokenUsersList);

private:
    const bool m_tokenUsersOnly;
    const bool m_userListEnabled;
    const bool m_showUserList;
    QList<UserData> m_allUsers;
    QList<UserData> m_tokenOnlyUsers;
    const QString m_defaultUser;
    const PreselUser m_preselUser;
    const bool m_userCompletion;
    const FirstScreen m_firstScreen;
    bool m_inDomain = false;
    QStringList m_tokenUsersList;
    QString m_hostname; ///< shown with every user

    /// Applies @p change to every user held; announces the list when it changed any.
    void changeUsers(const std::function<bool(UserData&)>& change);
};
