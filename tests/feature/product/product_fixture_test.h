/*
 * Holds one complete product answer as JSON text and hands it out raw or parsed, so tests can
 * share a single sample. The bytes suit code that reads a service answer; the object suits code
 * that maps fields directly. Both come from the same literal, so an edit to the text reaches every
 * user of either form. The sample mixes regular values with awkward ones: blank text, nulls,
 * absent keys, fractions and several date spellings.
 */
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv::testing {

// A product answer with every embed, three variants and every date set.
inline QByteArray fullProductJson()
{
    // The odd values are deliberate inputs, so keep them when editing. One slug is only blanks, v2
    // has a null barcode while v3 has no barcode key, and v3 sorts at 2.7. The second image has
    // file_id where the first has image_id. Dates come with Z, with +07:00 (10:00 there is 03:00
    // UTC) and with no zone at all. Variant stock adds up to the inventory quantity: 10 + 4.5 + 0
    // = 14.5. The raw string ends at the first closing parenthesis followed by a quote, so the
    // JSON must not contain that pair.
    return QByteArrayLiteral(R"({
  "_id": "65f1c0ffee00000000000001", "name": "អាវយឺត Cotton Tee", "slug": "cotton-tee", "sku": "TEE-001",
  "status": "active", "product_type": "simple", "primary_category_id": "65f1c0ffee00000000000101",
  "primary_category": {"_id": "65f1c0ffee00000000000101", "name": "សម្លៀកបំពាក់", "slug": "clothing",
                       "parent_id": null, "icon_url": "https://cdn.example/icons/clothing.png"},
  "category_ids": ["65f1c0ffee00000000000101", "65f1c0ffee00000000000102"],
  "additional_categories": [{"_id": "65f1c0ffee00000000000102", "name": "Summer", "slug": "  "}],
  "brand_id": "65f1c0ffee00000000000201",
  "brand": {"_id": "65f1c0ffee00000000000201", "name": "Angkor Wear", "logo": "https://cdn.example/aw.png"},
  "unit_id": "65f1c0ffee00000000000301", "unit": {"_id": "65f1c0ffee00000000000301", "name": "Piece", "symbol": "pc"},
  "tax_id": "65f1c0ffee00000000000401", "tax": {"_id": "65f1c0ffee00000000000401", "name": "VAT", "rate": 10},
  "description": "Soft cotton tee woven in Phnom Penh.", "short_description": "Cotton tee",
  "key_features": ["100% cotton", "Pre-shrunk"], "specifications": {"material": "cotton", "weight_g": 180},
  "tags": ["tee", "summer"], "auto_tags": ["clothing"],
  "seo": {"title": "Cotton Tee", "description": "A soft tee", "keywords": ["tee", "cotton"]},
  "selling_price": 12, "base_price": 10.5, "cost_price": 6.25, "compare_at_price": 15, "wholesale_price": 9,
  "coin_eligible": true, "coin_discount_rate": 0.25, "image": "https://cdn.example/tee.jpg",
  "thumbnail_url": "https://cdn.example/tee-thumb.jpg", "thumbnail": "https://cdn.example/old-thumb.jpg",
  "images": [{"type": "image", "image_id": "img1", "url": "https://cdn.example/tee.jpg", "sort_order": 0, "is_cover": true},
             {"file_id": "img2", "url": "https://cdn.example/tee-back.jpg", "sort_order": 2, "variant_ids": ["v2"]}],
  "video_url": "https://cdn.example/tee.mp4", "ar_model_url": null,
  "has_variants": true, "track_inventory": true, "allow_backorder": false, "low_stock_threshold": 5,
  "min_order_quantity": 1, "max_order_quantity": 20,
  "variants": [
    {"_id": "v1", "sku": "TEE-001-RED-M", "barcode": "8850000000011", "price": 12, "compare_at_price": 15,
     "cost_price": 6, "coin_price": 120, "coin_enabled": true, "cash_enabled": true, "hs_code": "6109.10",
     "options": {"colour": "red", "size": "M"}, "image_ids": ["img1"], "stock_quantity": 10, "is_active": true, "sort_order": 0},
    {"_id": "v2", "sku": "TEE-001-BLU-L", "barcode": null, "price": 13.5, "options": {"colour": "blue", "size": "L"},
     "image_ids": ["img2"], "stock_quantity": 4.5, "is_active": true, "sort_order": 1},
    {"_id": "v3", "sku": "TEE-001-BLK-XL", "price": 0, "options": {"colour": "ខ្មៅ", "size": "XL"},
     "stock_quantity": 0, "is_active": false, "sort_order": 2.7}
  ],
  "inventories": [{"_id": "inv1", "warehouse": {"_id": "wh1", "name": "ឃ្លាំងភ្នំពេញ"}, "quantity": 14.5,
                   "quantity_reserved": 2, "price": 12, "reorder_level": 3}],
  "is_physical": true, "weight": 0.2, "weight_unit": "kg",
  "dimensions": {"length": 30, "width": 20, "height": 2, "unit": "cm"},
  "is_fragile": false, "requires_signature": false, "restricted_regions": ["Oddar Meanchey"],
  "country_of_origin": "KH", "hs_code": "6109.10", "sold_count": 3, "view_count": 250, "rating_avg": 4.5,
  "rating_count": 12, "is_featured": true, "is_bestseller": false, "is_new": true, "barcode": "8850000000004",
  "store_id": "65f1c0ffee00000000000901", "ecommerce_status": "public",
  "ecommerce_submission_at": "2024-05-01T08:00:00.000Z", "ecommerce_approved_at": "2024-05-02T09:30:00Z",
  "ecommerce_rejected_at": "2024-04-20T10:00:00+07:00", "ecommerce_rejection_reason": "Blurry photos",
  "created_at": "2024-04-01T07:00:00.123Z", "updated_at": "2024-05-02T09:30:00.000", "is_deleted": false
})");
}

// Parses the text again on each call, so a test may change its copy without affecting another
// test.
inline QJsonObject fullProductObject()
{
    // A syntax error in the literal does not fail here: fromJson then gives a null document and
    // object() an empty object, which shows up as missing fields in the tests.
    return QJsonDocument::fromJson(fullProductJson()).object();
}

} // namespace zv::testing
