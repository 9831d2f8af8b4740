#pragma once
// One row of the friends' leaderboard: place (with a medal for the first three), the
// friend's picture, name and score. The panel (FacebookRankLayer) copies the row
// template for each friend and fills it.
//
// The picture: GETTexture(address) is a routine of the row that downloads the picture
// through the engine's picture service (eng::WebImageDownloads) and shows it in
// headImage; until then, and for good when the download fails, the row keeps the
// template's default picture. A failure writes "error :" and the reason to the log. A
// friend without an address starts no download. The transfer belongs to the routine: a
// row that is destroyed or deactivated (the panel closed) stops the routine, which
// cancels the transfer and drops its result.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/sprite.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace eng {
struct WebImage;
}

namespace hoop {

class FacebookRankItem : public eng::Component {
public:
    eng::Ref<eng::Image> headImage;  // the friend's picture; the template's default first
    eng::Ref<eng::Text> nameText;
    eng::Ref<eng::Text> scoreText;
    eng::Ref<eng::Text> rankingText;
    eng::Ref<eng::Image> rankImage;  // the medal of places 1 to 3
    // The medals of places 1, 2 and 3, in this order (at least three).
    std::vector<std::shared_ptr<eng::Sprite>> rankSprites;

    // `index` from 0: a medal for 0, 1 and 2 (hidden from 3 on); the place text is
    // index + 1.
    void SetRanking(int index);
    void SetScore(int score);
    void SetName(std::string_view name);

    // Starts the picture routine with `url` (the panel starts it itself). A row made
    // while its panel is being activated is not active yet: its routine starts as soon as
    // the row is (in the same activation).
    void downloadPicture(std::string url);
    void OnEnable() override;
    // The picture routine.
    eng::Routine GETTexture(std::string picURL);

    // The picture shown now came from a download (not the template's default).
    bool showsDownloadedPicture() const { return downloaded_; }

    // The decoded pixels as a texture (rows flipped: textures count from the bottom).
    static std::shared_ptr<eng::Texture> textureOf(const eng::WebImage& image);

private:
    bool downloaded_ = false;
    bool pictureWaiting_ = false;
    std::string waitingUrl_;
};

}  // namespace hoop
