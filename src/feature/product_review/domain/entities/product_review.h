#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

struct ReviewUser {
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> avatar;

    // The trimmed names joined by a blank; "Anonymous" when both are blank.
    QString displayName() const
    {
        const QString name =
            QString(firstName.value_or(QString()).trimmed() + u' ' + lastName.value_or(QString()).trimmed()).trimmed();
        return name.isEmpty() ? QStringLiteral("Anonymous") : name;
    }
    bool operator==(const ReviewUser &) const = default;
};

struct ReviewProduct {
    QString name;
    std::optional<QString> thumbnailUrl;
    bool operator==(const ReviewProduct &) const = default;
};

// A customer's review of one of the store's products, with the store's reply.
struct ProductReview {
    QString id;
    int rating = 0;
    std::optional<QString> title;
    std::optional<QString> comment;
    QStringList images;
    std::optional<QString> reply;
    std::optional<QDateTime> repliedAt;
    std::optional<QDateTime> createdAt;
    std::optional<ReviewProduct> product;
    std::optional<ReviewUser> user;
    int likeCount = 0;
    int reportCount = 0;
    QString status = QStringLiteral("approved");

    // A reply of blanks only is none.
    bool hasReply() const { return reply && !reply->trimmed().isEmpty(); }
    bool operator==(const ProductReview &) const = default;
};

struct ProductReviewSummary {
    int total = 0;
    int replied = 0;
    int unreplied = 0;
    double average = 0;
    QMap<int, int> breakdown; // stars 1..5 → reviews
    bool operator==(const ProductReviewSummary &) const = default;
};

} // namespace zv
