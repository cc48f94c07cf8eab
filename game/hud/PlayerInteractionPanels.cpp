/*
 * Draws and drives the one duel or trade panel the gameplay state calls for, each frame. The entry
 * point picks the panel from the state, lays it out, filters the mouse press, hands the frame to
 * one drawer per panel, then records the panel shown and the trade state for the next frame. The
 * drawers only write state fields and send latches, and activePlayerInteractionPanel reads those
 * same fields, so a click in one frame decides which panel the next frame shows. Layout and
 * drawing share one set of design units multiplied by the frame's scale.
 */
#include "game/hud/PlayerInteractionPanels.h"

#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/HudWidgets.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/HudStrings.h"
#include "game/hud/ModalFrames.h"
#include "game/inventory/ResourceInvLabel.h"
#include "game/i18n/I18n.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace vendrel::systems::hud {

using quoravel::GameplayState;
using quoravel::i18n::StringKey;

namespace {

// String keys, used only through text() below.
constexpr int kChallengeKey = 198;
constexpr int kAcceptKey = 199;
constexpr int kDeclineKey = 200;
constexpr int kTradeRequestKey = 201;
constexpr int kTradeKey = 202;
constexpr int kReadyKey = 203;
constexpr int kCancelKey = 204;
constexpr int kWaitingKey = 205;
constexpr int kPartnerReadyKey = 206;
constexpr int kYourOfferKey = 207;
constexpr int kTheirOfferKey = 208;
constexpr int kCompletedKey = 209;
constexpr int kCancelledKey = 210;

// Values of state.tradeState as this file reads them: 0 no trade, 1 (written as a literal) a
// request pending, 2 open, 3 our side ready, 4 both ready; the duel values are for
// state.playerInteractionState.
constexpr int kTradeOpen = 2;
constexpr int kTradeOwnReady = 3;
constexpr int kTradeBothReady = 4;
constexpr int kDuelChallengePending = 1;
constexpr int kDuelFighting = 2;
constexpr uint8_t kFirstOfferKind = 1;
constexpr uint8_t kLastOfferKind = 11;
constexpr float kOutcomeSeconds = 3.0f;

const std::string& text(int key) { return hudText(StringKey{key}); }

// Panel height in design units, before the frame's scale; the default covers TradeRequest and
// DuelChallenge.
float designHeight(PlayerInteractionPanel panel)
{
    switch (panel) {
    case PlayerInteractionPanel::Trade: return 340.0f;
    case PlayerInteractionPanel::PlayerMenu: return 172.0f;
    case PlayerInteractionPanel::TradeWaiting: return 176.0f;
    default: return 160.0f;
    }
}

// The trade panel fits two 210-unit offer cards with 20-unit margins: 20 + 210 + 20 + 210 + 20 =
// 480; the others fit a 340-unit button: 20 + 340 + 20 = 380.
float designWidth(PlayerInteractionPanel panel) { return panel == PlayerInteractionPanel::Trade ? 480.0f : 380.0f; }

const std::string& playerName(const GameplayState& state, uint32_t entity)
{
    // A static empty string, so the returned reference outlives the call when the entity has no
    // known name.
    static const std::string kNobody;
    const auto it = state.remotePlayerNames.find(entity);
    return it != state.remotePlayerNames.end() ? it->second : kNobody;
}

int32_t bagCount(GameplayState& state, uint8_t kind)
{
    // A negative count is clamped to 0, so the uint32_t conversions in drawTrade read 0 rather
    // than a huge value.
    return std::max(0, quoravel::resourceCountRef(state, quoravel::shared::ResourceKind(kind)));
}

void showOutcome(GameplayState& state, int key, bool negative)
{
    // The outcome reuses the collection notice with kind None, so no resource is tied to it;
    // negative is stored as 1 or 0.
    state.collectionNotice.text = text(key);
    state.collectionNotice.secondsLeft = kOutcomeSeconds;
    state.collectionNotice.kind = quoravel::shared::ResourceKind::None;
    state.collectionNotice.negative = negative ? 1 : 0;
}

// A changed offer goes to the partner and withdraws both sides' readiness, as the server does.
void changeOwnOffer(GameplayState& state, uint8_t kind, uint32_t value)
{
    state.tradeOwnOfferKind = kind;
    state.tradeOwnOfferValue = value;
    state.tradeSendOffer = true;
    state.tradeOwnReady = false;
    state.tradePartnerReady = false;
    // The state goes back to open even from 3 or 4, so after any change both sides must ready
    // again.
    state.tradeState = kTradeOpen;
}

// The server tells only the partner of a cancel, so our side closes here; the trade id stays for the
// cancel message that the next network update sends.
void cancelOwnTrade(GameplayState& state)
{
    // A cancel message is latched only when the trade has an id; without one the trade closes
    // locally only. tradeCancelled makes noteTradeOutcome report a cancel rather than a
    // completion.
    state.tradeSendCancel = state.tradeId != 0;
    state.tradeCancelled = true;
    state.tradeCancelReason = 0;
    state.tradeState = 0;
    state.tradeOwnReady = false;
    state.tradePartnerReady = false;
    state.tradeRequesterEntity = 0;
    state.tradePartnerEntity = 0;
    state.tradeRequestIncoming = false;
}

// Title 12 units above the card, then fill and border; a kind outside 1 to 11 or a value of 0
// shows "-" and no icon or label.
void drawOfferCard(HudCanvas& c, const HudRect& card, int titleKey, uint8_t kind, uint32_t value)
{
    const float s = c.scale;
    hudDrawTextCentered(c, text(titleKey), card.x + card.width / 2.0f, card.y - 12.0f * s, 16.0f,
                        kHudTextAccentGold);
    hudDrawRect(c, card, kHudInsetFill, 1.0f, 6.0f * s, 0.0f, true);
    hudDrawRect(c, card, kHudInsetBorder, 1.0f, 6.0f * s, 2.0f * s, true);
    if (kind < kFirstOfferKind || kind > kLastOfferKind || value == 0) {
        hudDrawTextCentered(c, "-", card.x + card.width / 2.0f, card.y + card.height / 2.0f, 18.0f,
                            kHudTextMuted);
        return;
    }
    // The icon is skipped without an icon set or when the canvas cannot draw; the label is drawn
    // either way.
    if (c.icons != nullptr && hudCanvasDrawable(c)) {
        c.icons->drawIcon(resourceKindIconName(kind), card.x + card.width / 2.0f, card.y + 36.0f * s, 48.0f * s,
                          c.width, c.height, false, 1.0f);
    }
    // "Wood x3" from the bag label "Wood: ", built on the stack: an open trade allocates nothing per frame.
    const std::string_view name = resourceInvLabelText(quoravel::shared::ResourceKind(kind));
    // Strips every trailing colon and space: "Wood: " gives end 3 and "Wood"; a label made only of
    // those characters gives an empty name.
    const size_t end = name.find_last_not_of(": ");
    const std::string_view trimmed = end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
    char label[96];
    // "%.*s" takes the length explicitly, so the string_view needs no terminating null.
    const int length = std::snprintf(label, sizeof(label), "%.*s x%u", static_cast<int>(trimmed.size()),
                                     trimmed.data(), value);
    // snprintf returns the untruncated length, so the shown length is capped at 95 characters; a
    // negative result shows nothing.
    const size_t shown = length < 0 ? 0 : std::min(static_cast<size_t>(length), sizeof(label) - 1);
    // The static string keeps its capacity between calls, so assign allocates only when a label is
    // longer than any before it.
    static std::string shownLabel; // kept across frames
    shownLabel.assign(label, shown);
    hudDrawTextCentered(c, shownLabel, card.x + card.width / 2.0f, card.y + 86.0f * s, 15.0f,
                        kHudTextPrimary);
}

void drawTrade(HudCanvas& c, HudPointer& p, const PlayerInteractionLayout& l, GameplayState& state)
{
    const float s = c.scale;
    const ModalGeometry& g = l.frame;
    const HudRect own{g.x + 20.0f * s, g.y + 88.0f * s, 210.0f * s, 110.0f * s};
    const HudRect theirs{g.x + 250.0f * s, g.y + 88.0f * s, 210.0f * s, 110.0f * s};
    drawOfferCard(c, own, kYourOfferKey, state.tradeOwnOfferKind, state.tradeOwnOfferValue);
    drawOfferCard(c, theirs, kTheirOfferKey, state.tradePartnerOfferKind, state.tradePartnerOfferValue);

    // Clamped so an empty offer (kind 0) starts cycling from 1; from there "<" wraps to 11.
    uint8_t kind = std::clamp(state.tradeOwnOfferKind, kFirstOfferKind, kLastOfferKind);
    const bool kindDown = drawHudButton(c, p, l.offerKindDown, "<", HudButtonTone::Secondary).clicked;
    const bool kindUp = drawHudButton(c, p, l.offerKindUp, ">", HudButtonTone::Secondary).clicked;
    const bool less = drawHudButton(c, p, l.offerLess, "-", HudButtonTone::Secondary).clicked;
    const bool more = drawHudButton(c, p, l.offerMore, "+", HudButtonTone::Secondary).clicked;
    if (kindDown || kindUp) {
        // Wraps at both ends: 11 then ">" gives 1, 1 then "<" gives 11.
        kind = kindDown ? (kind == kFirstOfferKind ? kLastOfferKind : uint8_t(kind - 1))
                        : (kind == kLastOfferKind ? kFirstOfferKind : uint8_t(kind + 1));
        // A kind change keeps the amount, at least 1, but no more than the new kind's bag count:
        // offering 5 with 2 of the new kind gives 2, and 0 in the bag gives 0.
        const uint32_t value = std::min<uint32_t>(std::max<uint32_t>(state.tradeOwnOfferValue, 1),
                                                  uint32_t(bagCount(state, kind)));
        changeOwnOffer(state, kind, value);
    } else if (less && state.tradeOwnOfferValue > 0) {
        changeOwnOffer(state, kind, state.tradeOwnOfferValue - 1);
    } else if (more && state.tradeOwnOfferValue < uint32_t(bagCount(state, kind))) {
        changeOwnOffer(state, kind, state.tradeOwnOfferValue + 1);
    }

    // The partner's readiness wins over our own waiting text; with neither, no status is drawn.
    const int statusKey = state.tradePartnerReady ? kPartnerReadyKey : state.tradeOwnReady ? kWaitingKey : 0;
    if (statusKey != 0) {
        hudDrawTextCentered(c, text(statusKey), g.x + g.width / 2.0f, g.y + 262.0f * s, 15.0f,
                            state.tradePartnerReady ? kHudTextAccentGold : kHudTextMuted);
    }
    // Readying after the partner did leaves the confirmation to us: the button then says "Trade".
    const bool confirm = state.tradeState == kTradeOwnReady && state.tradePartnerReady;
    const bool primaryEnabled = !state.tradeOwnReady || confirm;
    if (drawHudButton(c, p, l.primary, text(confirm ? kTradeKey : kReadyKey), HudButtonTone::Primary,
                      primaryEnabled, 16.0f)
            .clicked) {
        if (confirm) {
            // Confirming moves to state 4; readying moves to state 3. Each raises its own latch.
            state.tradeSendConfirm = true;
            state.tradeState = kTradeBothReady;
        } else {
            state.tradeOwnReady = true;
            state.tradeState = kTradeOwnReady;
            state.tradeSendReady = true;
        }
    }
    // Cancel is always enabled and runs the same full cancel as the header's close button.
    if (drawHudButton(c, p, l.secondary, text(kCancelKey), HudButtonTone::Danger).clicked) {
        cancelOwnTrade(state);
    }
}

void drawAnswer(HudCanvas& c, HudPointer& p, const PlayerInteractionLayout& l, GameplayState& state, bool duel)
{
    const float s = c.scale;
    const ModalGeometry& g = l.frame;
    // The name the message came with: the sender's avatar may not be shown yet.
    const std::string& named = duel ? state.duelChallengerName : state.tradeRequesterName;
    const uint32_t from = duel ? state.duelChallengerEntity : state.tradeRequesterEntity;
    // Falls back to the remote player list when the message carried no name; the result is empty
    // if that entity is unknown too.
    hudDrawTextCentered(c, named.empty() ? playerName(state, from) : named, g.x + g.width / 2.0f, g.y + 78.0f * s,
                        17.0f, kHudTextPrimary);
    const bool accept = drawHudButton(c, p, l.primary, text(kAcceptKey), HudButtonTone::Primary).clicked;
    const bool decline = drawHudButton(c, p, l.secondary, text(kDeclineKey), HudButtonTone::Danger).clicked;
    // Without a click nothing changes and the request stays up.
    if (!accept && !decline) {
        return;
    }
    if (duel) {
        // The answer latch captures the challenger id now; clearing duelChallengeIncoming drops
        // the panel from the next frame.
        state.duelAnswerPending = true;
        state.duelAnswerAccept = accept ? 1 : 0;
        state.duelAnswerChallengerId = state.duelChallengerId;
        state.duelChallengeIncoming = false;
        if (decline) {
            // The server answers only the challenger.
            state.duelChallengerEntity = 0;
            // Only a pending challenge is reset here; any other interaction state is left as it
            // is.
            if (state.playerInteractionState == kDuelChallengePending) {
                state.playerInteractionState = 0;
            }
        }
    } else {
        state.tradeAnswerPending = true;
        state.tradeAnswerAccept = accept ? 1 : 0;
        state.tradeAnswerRequesterId = state.tradeRequesterId;
        state.tradeRequestIncoming = false;
        // A declined trade is closed locally. An accepted one keeps tradeState 1 with
        // tradeRequestIncoming cleared, so the next frame shows TradeWaiting, which names
        // tradePartnerEntity.
        if (decline) {
            state.tradeRequesterEntity = 0;
            state.tradeState = 0;
        } else {
            // Until the server opens the trade the panel waits on this partner.
            state.tradePartnerEntity = state.tradeRequesterEntity;
        }
    }
}

void drawWaiting(HudCanvas& c, HudPointer& p, const PlayerInteractionLayout& l, GameplayState& state)
{
    const float s = c.scale;
    const ModalGeometry& g = l.frame;
    hudDrawTextCentered(c, playerName(state, state.tradePartnerEntity), g.x + g.width / 2.0f, g.y + 76.0f * s,
                        17.0f, kHudTextPrimary);
    hudDrawTextCentered(c, text(kWaitingKey), g.x + g.width / 2.0f, g.y + 102.0f * s, 15.0f, kHudTextMuted);
    // This cancel clears only local fields and raises no send latch, unlike cancelOwnTrade.
    if (drawHudButton(c, p, l.primary, text(kCancelKey), HudButtonTone::Danger).clicked) {
        state.tradeState = 0;
        state.tradePartnerEntity = 0;
    }
}

void drawPlayerMenu(HudCanvas& c, HudPointer& p, const PlayerInteractionLayout& l, GameplayState& state)
{
    const uint32_t target = state.playerInteractionTarget;
    // Challenging is disabled during a running duel, and trading while any trade state is set.
    const bool canDuel = state.playerInteractionState != kDuelFighting;
    const bool canTrade = state.tradeState == 0;
    const bool challenge =
        drawHudButton(c, p, l.primary, text(kChallengeKey), HudButtonTone::Danger, canDuel, 16.0f).clicked;
    const bool trade =
        drawHudButton(c, p, l.secondary, text(kTradeRequestKey), HudButtonTone::Primary, canTrade, 16.0f).clicked;
    // Clearing playerInteractionTarget closes the menu from the next frame on.
    if (challenge) {
        state.duelChallengeTarget = target;
        state.playerInteractionTarget = 0;
    } else if (trade) {
        // Our side of the request is pending until the answer opens or refuses the trade.
        state.tradeRequestTarget = target;
        state.tradePartnerEntity = target;
        // State 1 without an incoming request makes activePlayerInteractionPanel show TradeWaiting
        // next frame.
        state.tradeState = 1;
        state.playerInteractionTarget = 0;
    }
}

const std::string& panelTitle(PlayerInteractionPanel panel, const GameplayState& state)
{
    switch (panel) {
    case PlayerInteractionPanel::Trade: return text(kTradeKey);
    case PlayerInteractionPanel::DuelChallenge: return text(kChallengeKey);
    case PlayerInteractionPanel::TradeRequest:
    case PlayerInteractionPanel::TradeWaiting: return text(kTradeRequestKey);
    // The clicked player's name is the menu's title.
    case PlayerInteractionPanel::PlayerMenu: return playerName(state, state.playerInteractionTarget);
    case PlayerInteractionPanel::None: break;
    }
    return text(-1);
}

// What closing the panel with its header button means.
void closePanel(PlayerInteractionPanel panel, GameplayState& state)
{
    switch (panel) {
    case PlayerInteractionPanel::Trade: cancelOwnTrade(state); break;
    case PlayerInteractionPanel::TradeWaiting:
        state.tradeState = 0;
        state.tradePartnerEntity = 0;
        break;
    case PlayerInteractionPanel::PlayerMenu: state.playerInteractionTarget = 0; break;
    // An unanswered request stays until answered.
    default: break;
    }
}

// An open trade that has ended since the last frame shows how it ended.
void noteTradeOutcome(GameplayState& state)
{
    // Reports only the step from an open trade (2 to 4) to none: a request that never opened (1 to
    // 0) shows nothing. For example, state 3 last frame, 0 now and tradeCancelled false shows
    // "completed".
    if (state.tradeStateShown >= kTradeOpen && state.tradeState == 0) {
        if (state.tradeCancelled) {
            showOutcome(state, kCancelledKey, true);
        } else {
            showOutcome(state, kCompletedKey, false);
        }
    }
    // Stored every frame, so each ending is reported once.
    state.tradeStateShown = state.tradeState;
}

} // namespace

PlayerInteractionPanel activePlayerInteractionPanel(const GameplayState& state)
{
    // The order of the tests is the panels' priority: an open trade hides any request, challenge
    // or menu.
    if (state.tradeState >= kTradeOpen && state.tradeState <= kTradeBothReady) {
        return PlayerInteractionPanel::Trade;
    }
    // An incoming request counts only while the trade state is 1.
    if (state.tradeRequestIncoming && state.tradeState == 1) {
        return PlayerInteractionPanel::TradeRequest;
    }
    if (state.duelChallengeIncoming && state.playerInteractionState != kDuelFighting) {
        return PlayerInteractionPanel::DuelChallenge;
    }
    // State 1 with no incoming request is our own request, or one we accepted, waiting on the
    // server.
    if (state.tradeState == 1) {
        return PlayerInteractionPanel::TradeWaiting;
    }
    // The menu needs a target that is still in the remote player list.
    if (state.playerInteractionTarget != 0 && state.remotePlayerNames.count(state.playerInteractionTarget) != 0) {
        return PlayerInteractionPanel::PlayerMenu;
    }
    return PlayerInteractionPanel::None;
}

PlayerInteractionLayout playerInteractionLayout(PlayerInteractionPanel panel, uint32_t w, uint32_t h)
{
    PlayerInteractionLayout l;
    // None gets an all-zero layout.
    if (panel == PlayerInteractionPanel::None) {
        return l;
    }
    l.frame = centredModalGeometry(w, h, designWidth(panel), designHeight(panel), core::Vec2{});
    const ModalGeometry& g = l.frame;
    const float s = g.scale;
    switch (panel) {
    case PlayerInteractionPanel::Trade:
        // Four 48-unit buttons 6 units apart, at x 20, 74, 128 and 182, under our own card (x 20
        // to 230), below the cards' bottom edge at 88 + 110 = 198.
        l.offerKindDown = {g.x + 20.0f * s, g.y + 206.0f * s, 48.0f * s, 32.0f * s};
        l.offerKindUp = {g.x + 74.0f * s, g.y + 206.0f * s, 48.0f * s, 32.0f * s};
        l.offerLess = {g.x + 128.0f * s, g.y + 206.0f * s, 48.0f * s, 32.0f * s};
        l.offerMore = {g.x + 182.0f * s, g.y + 206.0f * s, 48.0f * s, 32.0f * s};
        l.primary = {g.x + 20.0f * s, g.y + 282.0f * s, 210.0f * s, 40.0f * s};
        l.secondary = {g.x + 250.0f * s, g.y + 282.0f * s, 210.0f * s, 40.0f * s};
        break;
    case PlayerInteractionPanel::PlayerMenu:
        l.primary = {g.x + 20.0f * s, g.y + 62.0f * s, 340.0f * s, 40.0f * s};
        l.secondary = {g.x + 20.0f * s, g.y + 114.0f * s, 340.0f * s, 40.0f * s};
        break;
    case PlayerInteractionPanel::TradeWaiting:
        l.primary = {g.x + 110.0f * s, g.y + 120.0f * s, 160.0f * s, 40.0f * s};
        break;
    // TradeRequest and DuelChallenge: two 160-unit buttons, at x 20 and 200.
    default:
        l.primary = {g.x + 20.0f * s, g.y + 100.0f * s, 160.0f * s, 40.0f * s};
        l.secondary = {g.x + 200.0f * s, g.y + 100.0f * s, 160.0f * s, 40.0f * s};
        break;
    }
    return l;
}

void drawPlayerInteractionPanels(UITextSystem& layer, IconSpriteSet& icons, GameplayState& state, uint32_t w,
                                 uint32_t h, const platform::InputState& input, platform::Window* window)
{
    // A clicked player who left the world takes his menu with him.
    if (state.playerInteractionTarget != 0 && state.remotePlayerNames.count(state.playerInteractionTarget) == 0) {
        state.playerInteractionTarget = 0;
    }
    // Chosen after a departed target has been cleared, so no menu shows for a player who left.
    const PlayerInteractionPanel panel = activePlayerInteractionPanel(state);
    // A clicked player's menu that a request or trade covers is closed, not kept behind it: else the
    // click that answers the request would bring the menu up under the pointer.
    if (panel != PlayerInteractionPanel::None && panel != PlayerInteractionPanel::PlayerMenu) {
        state.playerInteractionTarget = 0;
    }
    if (panel != PlayerInteractionPanel::None) {
        const PlayerInteractionLayout l = playerInteractionLayout(panel, w, h);
        const ModalGeometry& g = l.frame;
        // A panel takes no press in the frame it first shows: that press went down before its buttons
        // were seen (the click on a player that opens the menu, or a request arriving under a click).
        const bool firstShown = state.playerInteractionPanelShown != static_cast<uint8_t>(panel);
        // A press counts only in the frame the left button goes down.
        const bool press = !firstShown && input.mouseLeftDown && state.previousMouseLeftDown == 0;
        drawModalBackdrop(layer, g, w, h);
        // Tells whether the pointer is over the header's close button.
        const bool closeHovered =
            drawModalHeader(layer, g, panelTitle(panel, state), input, window, w, h, nullptr, nullptr, -1);
        HudCanvas canvas{&layer, &icons, w, h, g.scale};
        // Panel buttons get no press while the close button is hovered, so one click cannot both
        // close the panel and hit a button under it.
        HudPointer pointer{input.mouseX, input.mouseY, press && !closeHovered, true, false};
        // Closing takes the frame: the panel's body is not drawn that frame.
        if (closeHovered && press) {
            closePanel(panel, state);
        } else if (panel == PlayerInteractionPanel::Trade) {
            drawTrade(canvas, pointer, l, state);
        } else if (panel == PlayerInteractionPanel::TradeRequest || panel == PlayerInteractionPanel::DuelChallenge) {
            drawAnswer(canvas, pointer, l, state, panel == PlayerInteractionPanel::DuelChallenge);
        } else if (panel == PlayerInteractionPanel::TradeWaiting) {
            drawWaiting(canvas, pointer, l, state);
        } else {
            drawPlayerMenu(canvas, pointer, l, state);
        }
        // The whole frame is added as a hit rectangle.
        state.uiButtons.push_back({g.x, g.y, g.width, g.height, 0});
        // Inclusive at all four edges.
        const bool inside = input.mouseX >= g.x && input.mouseX <= g.x + g.width && input.mouseY >= g.y &&
                            input.mouseY <= g.y + g.height;
        // pointerOverUi is also set when a button reports hover outside the frame.
        if (inside || pointer.hovered) {
            state.pointerOverUi = 1;
        }
    }
    // Also stored as None, so a panel that reopens counts as first shown again.
    state.playerInteractionPanelShown = static_cast<uint8_t>(panel);
    // Runs after the panel's actions, so a cancel clicked this frame is reported in this same
    // frame.
    noteTradeOutcome(state);
}

} // namespace vendrel::systems::hud
