/*
 * Builds the enrolment message texts from the domain and login passed in, and the sign-up page
 * address from the web address, login and password.
 */
#include "enrol/EnrolTexts.h"

#include <QByteArray>

namespace EnrolTexts {

std::string Welcome(const std::string& domain) {
    return "Welcome to Corvalen\n\nClick OK to automatically create a FREE page for you at " +
           domain + "\nand send the first image to your page";
}

std::string AccountCreated(const std::string& domain, const std::string& login) {
    return " A new account has been created for you at " + domain + "\n" +
           "Your temporary login is: " + "\n" + login + "\n" +
           "You must now choose a real Login Name & Password  " + " Click OK to continue..." +
           "\n" + "\n";
}

std::string SignUpAddress(const std::string& webAddress, const std::string& login,
                          const std::string& password) {
    const auto encoded = [](const std::string& value) {
        // toPercentEncoding keeps letters, digits and "-._~" and encodes every other byte, so "a
        // b&c" becomes a%20b%26c.
        return QByteArray(value.data(), static_cast<qsizetype>(value.size()))
            .toPercentEncoding()
            .toStdString();
    };
    // Nothing is inserted between webAddress and the page name.
    return webAddress + "newuser.asp?ZoneName=" + encoded(login) + "&Password=" + encoded(password);
}

} // namespace EnrolTexts
