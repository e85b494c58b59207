#pragma once

#include <juce_core/juce_core.h>

// Every text the update service shows, in one place (UTF-8).
namespace orvek::updateTexts
{

inline juce::String get (const char* utf8) { return juce::String::fromUTF8 (utf8); }

constexpr const char* boxTitle            = "Güncelleme";
constexpr const char* dialogTitle         = "Velmora güncellemesi";
constexpr const char* updateButton        = "Güncelle";
constexpr const char* laterButton         = "Daha sonra";
constexpr const char* upToDate            = "Sürüm güncel: ";
constexpr const char* serverUnreachable   = "Güncelleme sunucusuna ulaşılamadı.";
constexpr const char* manifestUnreadable  = "Güncelleme bilgisi alınamadı.";
constexpr const char* manifestIncomplete  = "Güncelleme bilgisi eksik.";
constexpr const char* newVersion          = "Yeni sürüm hazır: ";
constexpr const char* installed           = "   (kurulu: ";
constexpr const char* dialogClosing       = "\nGüncelleme indirilecek, doğrulanacak ve kurulacak; uygulama kapanıp yeniden açılır.";
constexpr const char* menuItem            = "Güncellemeleri denetle (sürüm ";
constexpr const char* tooltip             = "Sağ tık: güncellemeleri denetle";

constexpr const char* downloadTitle       = "Güncelleme indiriliyor: ";
constexpr const char* cancelButton        = "İptal";
constexpr const char* connecting          = "Bağlanıyor...";
constexpr const char* verifying           = "Doğrulanıyor...";
constexpr const char* noConnection        = "Kurulum dosyası indirilemedi (bağlantı yok)";
constexpr const char* downloadFailedHttp  = "Kurulum dosyası indirilemedi (HTTP ";
constexpr const char* cannotWrite         = "Geçici dosya yazılamadı: ";
constexpr const char* cancelled           = "İptal edildi";
constexpr const char* incompleteDownload  = "İndirme eksik kaldı";
constexpr const char* digestMismatch      = "Dosya doğrulaması başarısız (SHA-256 uyuşmuyor)";
constexpr const char* unknownError        = "Bilinmeyen hata";
constexpr const char* cannotStart         = "Kurulum başlatılamadı: ";

} // namespace orvek::updateTexts
