/*
 * Runs one battle unit in steps of 20 ms. Update does upkeep and walks the mover, then hands the
 * step to a logic script, to EngagedHandler when the party is engaged, or to StateHandler.
 * StateHandler is a state machine over idle, ready, attack, move, hit, skill, rest and dead; it
 * advances stateTime and switches states through SetState, which also stops the attack controller.
 * The party supplies the leader, the engagement mode and the slot place. TakeHit and DeathCheck
 * apply damage, stun, knock-back, guts, revival and death, and report a death to the party.
 */
#include "battle/BattleUnit.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/Tactics.h"
#include "battle/UnitMoverImpl.h"
#include "battle/UnitPainter.h"
#include "core/Random.h"
#include "game/BattleSettings.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "gfx/CharaCache.h"
#include "gfx/CharaSet.h"

namespace banneret {

BattleUnit::BattleUnit(int32_t unitId, const Pason& p, BattleParty* owner, const SkillRegistry& skillRegistry)
    : id(unitId), person(p), party(owner), skills(skillRegistry) {
    grid.owner = this;
    if (owner) {
        grid.side = owner->Side();
        // Only units of the side named "user" count as the player's; a foe's ending stun records
        // the best combo.
        user = owner->SideName() == "user";
    }
}

BattleUnit::~BattleUnit() = default;

bool BattleUnit::IsLeader() const {
    // A unit with no party, or in a party with no leader, counts as its own leader.
    return !party || !party->Leader() || party->Leader() == this;
}

void BattleUnit::DetachParty() {
    party = nullptr;
}

void BattleUnit::Refresh(BattleField& field) {
    const BattleTables& t = field.Tables();
    job = &t.rules->jobs.ByName(person.JobName());
    behaviour = job->behaviour;
    skills.Fill(person, *t.items);
    abilities = AbilitySet{};
    abilities.ComputeOwn(skills);
    const BattleUnit* lead = party ? party->Leader() : nullptr;
    const bool led = lead && lead != this;
    // A follower's leader abilities come from the leader's skills, and a leader uses its own.
    abilities.ComputeLeader(led ? lead->skills : skills);
    const float military = led ? lead->abilities.military : abilities.military;
    maxParam = AbilitySet::BattleParameters(person, abilities, field.Settings().soul,
                                            led ? &lead->person : nullptr, military, *t.items);
    leaderBonus = StatBlock{};
    if (led) {
        // leaderBonus is the part of each stat that the leader adds: 120 with the leader and 100
        // alone gives 20.
        const StatBlock alone = AbilitySet::BattleParameters(person, abilities, field.Settings().soul,
                                                             nullptr, military, *t.items);
        for (size_t i = 0; i < StatBlock::Count; ++i)
            leaderBonus[i] = maxParam[i] - alone[i];
    }
    const float len = t.items->ById(ItemKeyId(person.wep)).len;
    // A weapon with no positive length counts as 24.
    weaponLen = len > 0 ? len : 24.0f;
    // With an escape of 0.3 and a max hp of 200, the unit retreats at 60 hp or less.
    escapeHp = (party ? party->escape : 0) * maxParam.hp;
    // The editor gets a copy, so the unit's own person is left untouched.
    Pason copy = person;
    sprite = PasonEditor(copy, *t.rules).TextureOf();
    const glm::vec2 body = field.BodyOf(sprite);
    SetBody(body.x, body.y);
    // Each refresh restores hp and mp to full and resets the revive and rush counters.
    param = maxParam;
    revivesLeft = abilities.reviveCount;
    rushLeft = abilities.rush;
    if (attack)
        attack->Refresh(*this, field);
}

void BattleUnit::SetPosition(BattleField& field, glm::vec2 p) {
    // A non-finite point is ignored, so a bad position never reaches the unit or the field.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    pos = p;
    z = field.GroundHeight(p.x, p.y) + hover;
    grid.x = p.x;
    grid.y = p.y;
    field.UnitMoved(*this);
}

void BattleUnit::SetFacing(float halfTurns) {
    facing = NormalizeFacing(halfTurns);
}

void BattleUnit::SetBody(float r, float h) {
    radius = std::max(1.0f, std::isfinite(r) ? r : 1.0f); // a body never shrinks below one unit
    // A height that is not finite or not positive falls back to DefaultHeight.
    height = std::isfinite(h) && h > 0 ? h : DefaultHeight;
}

Result BattleUnit::DrawStatusFigure(Canvas& canvas, CharaCache& charas, const Rect& cell) const {
    const Ref<CharaSet> set = sprite.empty() ? Ref<CharaSet>() : charas.Get(sprite);
    // Without a sprite name, or when the cache has no set, nothing is drawn and E_FAIL is
    // returned.
    if (!set)
        return E_FAIL;
    const bool played = playedAction > 0;
    // An action set by playedAction overrides the state's pose and runs on its own clock,
    // playedTime.
    const int32_t action = played ? playedAction : set->PoseAction(static_cast<int32_t>(PoseOf(state)));
    const CharaFrame& frame =
        set->GetFrame(action, facing, static_cast<int64_t>(played ? playedTime : stateTime));
    return CharaSet::DrawFrame(canvas, frame, static_cast<float>((cell.left + cell.right) / 2),
                               static_cast<float>(cell.bottom), set->PortraitScale(cell, true));
}

bool BattleUnit::ScreenPoint(float& sx, float& sy) const {
    // Drawing projects units; without a view the unit has no place on the screen.
    (void)sx;
    (void)sy;
    // The result is always false, and sx and sy are left unchanged.
    return false;
}

void BattleUnit::SetState(UnitState s, bool resetTime) {
    // Leaving the hit state ends the combo chain.
    if (state == UnitState::Hit && s != UnitState::Hit && combo > 0) {
        combo = 0;
    }
    if (state != s && attack)
        attack->Stop();
    if (state != s)
        playedAction = 0;
    state = s;
    // released is cleared even when the state stays the same, so a new attack state lets its
    // attack go off again.
    released = false;
    if (resetTime)
        stateTime = 0;
}

void BattleUnit::Heal(float hp) {
    param.hp = std::clamp(param.hp + hp, 0.0f, maxParam.hp);
}

void BattleUnit::AddMp(float delta) {
    param.mp = std::clamp(param.mp + delta, 0.0f, maxParam.mp);
}

void BattleUnit::Withdraw() {
    removed = true;
    mover->Stop();
}

bool BattleUnit::AnimationDone() const {
    return stateTime >= animation[static_cast<int32_t>(state)];
}

bool BattleUnit::Busy() const {
    // Attack objects still in flight keep the unit busy even after its state has ended.
    return state == UnitState::Attack || state == UnitState::Hit || state == UnitState::Skill ||
           state == UnitState::Dead || attack->Pending();
}

void BattleUnit::CheckEngagement(BattleField& field) {
    BattleParty* p = party.Get();
    if (!p || p->Mode() == Engagement::Kept)
        return;
    const BattleSettings& s = field.Settings();
    const BattleUnit* enemy = SeekTarget(field);
    if (enemy) {
        const float d = glm::length(enemy->pos - pos);
        // This gives hysteresis. With batin 200 and batkeep 300, a free party engages under 200,
        // and an engaged one stays engaged until 300.
        if (d < s.batin || (p->Mode() == Engagement::Engaged && d < s.batkeep)) {
            p->SetEngagement(Engagement::Engaged);
            return;
        }
    }
    if (p->Mode() == Engagement::Engaged) {
        p->SetEngagement(Engagement::Free);
        // A party that leaves combat while its leader still has a route goes back to following it.
        if (mover->HasRoute())
            p->SetEngagement(Engagement::Route);
    }
}

BattleUnit* BattleUnit::SeekTarget(BattleField& field) {
    // A target is reused for TargetRefreshSteps steps. The recomputed targetStep makes a refresh
    // fall on steps where (step + id) is a multiple of TargetRefreshSteps. With 10 steps, id 3 and
    // step 25, targetStep is 25 - 8 = 17, and the next search comes at step 27.
    const int64_t now = field.Steps();
    // The check now >= targetStep makes a step counter that went back force a new search.
    if (target && target->Alive() && now - targetStep < TargetRefreshSteps && now >= targetStep)
        return target.Get();
    // Each unit searches on its own turn, so the searches spread over the steps.
    targetStep = now - (now + id) % TargetRefreshSteps;
    // Without a live previous target, the new one is kept for a full TargetRefreshSteps from now.
    if (!target || !target->Alive())
        targetStep = now;
    target = Ref<BattleUnit>(field.NearestEnemy(*this));
    return target.Get();
}

void BattleUnit::Update(BattleField& field) {
    if (removed) {
        // A fallen leader still decides its party's engagement.
        if (party && party->Leader() == this) {
            if (party->Mode() == Engagement::Kept)
                party->SetEngagement(Engagement::Free);
            CheckEngagement(field);
        }
        return;
    }
    if (param.hp > 0)
        Upkeep(field);
    // The hit display timer counts down 20 ms per step and stops at 0.
    hitTimer = std::max(0.0f, hitTimer - 20.0f);
    // A Block unit never walks or runs logic; it only shoves overlapping units aside and runs its
    // state.
    if (behaviour == BattleBehaviour::Block) {
        PushOut(field);
        StateHandler(field);
        return;
    }
    mover->Step(*this, field);
    // A logic script replaces the built-in behaviour, except while a skill plays out.
    if (logic && state != UnitState::Skill) {
        logic->RunStep(*this, field);
        return;
    }
    if (party && party->Mode() == Engagement::Engaged) {
        EngagedHandler(field);
        return;
    }
    StateHandler(field);
}

void BattleUnit::BuiltInStep(BattleField& field) {
    // This is the same built-in dispatch that ends Update, without upkeep, the mover step or
    // logic.
    if (party && party->Mode() == Engagement::Engaged)
        EngagedHandler(field);
    else
        StateHandler(field);
}

void BattleUnit::FinishState(BattleField& field) {
    // Only these states advance; Idle, Ready and Skill are left as they are.
    switch (state) {
    case UnitState::Attack:
    case UnitState::Move:
    case UnitState::Hit:
    case UnitState::Rest:
    case UnitState::Dead:
        StateHandler(field);
        break;
    default:
        break;
    }
}

void BattleUnit::Upkeep(BattleField& field) {
    const float maxHp = maxParam.hp;
    if (param.hp < maxHp) {
        // regene heals that fraction of max hp each step.
        param.hp += abilities.regene * maxHp;
        if (abilities.lifetrans > 0) {
            // lifetrans heals up to that fraction of max hp, no more than the hp missing, and each
            // point costs magForce mp.
            float h = std::min(abilities.lifetrans * maxHp, std::max(0.0f, maxHp - param.hp));
            const float cost = h * abilities.magForce;
            if (cost > param.mp) {
                h = param.mp;
                param.mp = std::max(0.0f, param.mp - cost);
            } else {
                param.mp -= cost;
            }
            param.hp += h;
        }
        param.hp = std::clamp(param.hp, 0.0f, maxHp);
        param.mp = std::clamp(param.mp, 0.0f, maxParam.mp);
    }
    // While stunned, the unit neither rises toward flying height nor fills its gauge.
    if (state == UnitState::Hit)
        return;
    if (abilities.fly > 0) {
        hover = std::min(abilities.fly, hover + 0.2f);
        z = field.GroundHeight(pos.x, pos.y) + hover;
    }
    if (gauge < GaugeFull)
        gauge = std::min(GaugeFull, gauge + (param.spd + 400.0f) * abilities.active);
}

void BattleUnit::PushOut(BattleField& field) {
    std::vector<BattleUnit*> near;
    // The search radius covers any unit whose body could overlap this one.
    field.UnitsWithin(pos, radius * 0.5f + field.MaxRadius() * 0.5f, 0x7, near);
    const glm::vec2 ahead = FacingToDirection(facing);
    for (BattleUnit* other : near) {
        if (other == this)
            continue;
        const float need = radius * 0.5f + other->radius * 0.5f;
        const glm::vec2 delta = other->pos - pos;
        if (glm::dot(delta, delta) > need * need)
            continue;
        // Two units at one point part along the blocker's facing; nobody is pushed into a wall or
        // onto ground it cannot cross (unless it stands in such a place already).
        const glm::vec2 to = pos + SafeNormalize(delta, ahead) * need;
        if (other->Mover().CanStand(to) || !other->Mover().CanStand(other->pos))
            other->SetPosition(field, to);
    }
}

void BattleUnit::FaceTo(glm::vec2 point) {
    const glm::vec2 d = point - pos;
    facing = DirectionToFacing(d.x, d.y, facing);
}

void BattleUnit::Retreat(BattleField& field, const BattleUnit& from) {
    banneret::Retreat(field, *this, from);
}

void BattleUnit::EngagedHandler(BattleField& field) {
    // A busy, unengaged or NoBat unit just advances its current state.
    if (Busy() || engagement != Engagement::Engaged || behaviour == BattleBehaviour::NoBat) {
        StateHandler(field);
        return;
    }
    BattleUnit* target = SeekTarget(field);
    if (!target) {
        if (state != UnitState::Idle)
            SetState(UnitState::Idle);
        return;
    }
    // A route the player gave is walked to its end.
    if (const auto* own = dynamic_cast<UnitMoverImpl*>(mover.get()); own && own->ordered && own->HasRoute())
        return;
    // Escape units always retreat; others retreat at or below escapeHp unless they are Raging.
    if (behaviour == BattleBehaviour::Escape ||
        (param.hp <= escapeHp && behaviour != BattleBehaviour::Raging)) {
        Retreat(field, *target);
        return;
    }
    // In reach, the unit stops and faces the target. It attacks once the gauge is full and waits
    // in Ready until then.
    if (attack->CanHit(*this, *target)) {
        mover->Stop();
        FaceTo(target->pos);
        if (gauge >= GaugeFull)
            SetState(UnitState::Attack);
        else if (state != UnitState::Ready)
            SetState(UnitState::Ready);
        return;
    }
    // With no attack usable now, the unit rests instead of closing in.
    if (!attack->HasUsableAttack(*this)) {
        if (state != UnitState::Rest)
            SetState(UnitState::Rest);
        return;
    }
    if (behaviour == BattleBehaviour::NoMove)
        return;
    glm::vec2 goal;
    // When no attack point is found, the unit stays where it is.
    if (!AttackPoint(field, *this, *target, goal))
        return;
    mover->MoveTo(goal);
    if (mover->HasRoute() && state != UnitState::Move)
        SetState(UnitState::Move);
}

void BattleUnit::FollowPlace(BattleField& field) {
    BattleUnit* lead = party ? party->Leader() : nullptr;
    if (!lead || lead == this || lead->removed)
        return;
    const RouteMap& map = field.Routes();
    glm::vec2 goal;
    // A member more than batin away from the leader first heads two thirds of the way toward it.
    if (glm::length(lead->pos - pos) > field.Settings().batin) {
        // Far behind: two thirds of the way to the leader first.
        goal = map.ReachablePoint(pos + (lead->pos - pos) * (2.0f / 3.0f), lead->pos, radius);
    } else {
        const glm::vec2 place = lead->pos + TurnVector(mover->PlaceOffset(), lead->facing);
        goal = map.ReachablePoint(place, lead->pos, 1.2f * radius);
    }
    // A goal within one unit of the current position starts no new move.
    if (glm::length(goal - pos) > 1.0f) {
        mover->MoveTo(goal);
        if (mover->HasRoute() && state != UnitState::Move)
            SetState(UnitState::Move);
    }
}

void BattleUnit::StateHandler(BattleField& field) {
    // stateTime advances before the switch, so AnimationDone counts this step.
    stateTime += 20.0f;
    switch (state) {
    case UnitState::Idle: {
        // A free unit that is short of hp or mp rests before doing anything else.
        if (engagement == Engagement::Free && (param.hp < maxParam.hp || param.mp < maxParam.mp)) {
            SetState(UnitState::Rest);
            break;
        }
        const Engagement m = party ? party->Mode() : Engagement::Free;
        // On a route or kept, the leader walks its own route and members follow their slots.
        if (m == Engagement::Route || m == Engagement::Kept) {
            if (IsLeader()) {
                if (mover->HasRoute())
                    SetState(UnitState::Move);
            } else {
                FollowPlace(field);
            }
        } else if (IsLeader()) {
            CheckEngagement(field);
            if (party && party->Mode() == Engagement::Free)
                EvaluateTactics(field, *this);
        } else {
            FollowPlace(field);
        }
        break;
    }
    case UnitState::Ready: {
        BattleUnit* t = SeekTarget(field);
        if (t && attack->CanHit(*this, *t) && !mover->HasRoute()) {
            if (gauge >= GaugeFull)
                SetState(UnitState::Attack);
        } else {
            SetState(UnitState::Idle);
        }
        break;
    }
    case UnitState::Attack:
        // The controller swings each step until the attack is released, which happens once the
        // animation is done.
        if (!released)
            attack->Swing(*this, field, stateTime);
        if (!released && AnimationDone()) {
            attack->Release(*this, field);
            released = true;
            GiveAway(field.Total());
        }
        if (released && !attack->Pending()) {
            // Rush refills the gauge for an immediate follow-up. With rush 2, the unit attacks
            // three times in a row, then the gauge empties and the counter resets.
            if (abilities.rush > 0 && rushLeft > 0) {
                --rushLeft;
                gauge = GaugeFull;
            } else {
                rushLeft = abilities.rush;
                gauge = 0;
            }
            SetState(UnitState::Idle);
        }
        break;
    case UnitState::Move:
        // When the route ends, the unit goes idle.
        if (!mover->HasRoute()) {
            SetState(UnitState::Idle);
        } else if (party && party->Mode() != Engagement::Engaged) {
            // Members keep their places around a walking leader; a free leader still meets enemies.
            if (!IsLeader())
                FollowPlace(field);
            else if (party->Mode() == Engagement::Free)
                CheckEngagement(field);
        }
        break;
    case UnitState::Hit:
        stunTime -= 20.0f;
        if (stunTime <= 0) {
            stunTime = 0;
            // The best combo is the player's feat: only a foe's stun that ends counts.
            if (!user) {
                field.RaiseBestCombo(combo);
                if (combo > 0 && field.Tables().rules && field.Tables().rules->variables)
                    field.Tables().rules->variables->RaiseBestCombo(combo);
            }
            const UnitState from = previousState;
            // After the stun, the unit goes back to Ready or Attack unless its hp is at or below
            // escapeHp; then it goes idle so the next decision can retreat.
            if (from == UnitState::Ready || from == UnitState::Attack)
                SetState(param.hp <= escapeHp ? UnitState::Idle : from);
            else if (from == UnitState::Move && mover->HasRoute())
                SetState(UnitState::Move);
            else
                SetState(UnitState::Idle);
        }
        break;
    case UnitState::Skill:
        if (!released && AnimationDone()) {
            attack->Release(*this, field);
            released = true;
            GiveAway(field.Total());
        }
        // A skill ends only when its animation is done and none of its attacks are still in
        // flight.
        if (AnimationDone() && !attack->Pending()) {
            gauge = 0;
            SetState(UnitState::Idle);
        }
        break;
    case UnitState::Rest:
        if (gauge >= GaugeFull) {
            // The heal is whole points: a small "medical" on a small body heals nothing.
            const float rate = abilities.medical * 0.001f;
            // medical 50 on a max hp of 100 heals 5 hp; medical 5 gives 0.5, truncated to 0.
            Heal(std::trunc(rate * maxParam.hp));
            AddMp(std::trunc(rate * maxParam.mp));
            gauge = 0;
        }
        // A full unit goes idle; otherwise a leader keeps checking engagement or tactics while it
        // rests.
        if (param.hp >= maxParam.hp && param.mp >= maxParam.mp)
            SetState(UnitState::Idle);
        else if (IsLeader() && party && party->Mode() == Engagement::Engaged)
            CheckEngagement(field);
        else if (IsLeader() && party)
            EvaluateTactics(field, *this);
        break;
    case UnitState::Dead:
        // The unit is removed once its death animation has played.
        if (AnimationDone())
            removed = true;
        break;
    }
}

bool BattleUnit::TakeHit(BattleField& field, float damage, float knock, glm::vec2 direction) {
    // A dead target or non-finite damage is ignored. The result is true only when this hit killed
    // the unit.
    if (param.hp <= 0 || !std::isfinite(damage))
        return false;
    param.hp -= damage;
    hitTimer = HitShowTime;
    // Below 1 hp, DeathCheck decides; guts or a revive leave the unit alive.
    if (param.hp < 1 && DeathCheck(field))
        return true;
    // Negative damage can heal, but never above max hp.
    param.hp = std::min(param.hp, maxParam.hp);
    const bool stunned = state == UnitState::Hit;
    // Each hit taken while already stunned extends the combo.
    if (stunned)
        ++combo;
    const bool overdrive = param.hp <= abilities.overdriveRange * maxParam.hp && state != UnitState::Rest;
    // There is no knock-back or stun during a skill, when knock is not positive, when the damage
    // is within the unshake fraction of max hp, or when overdrive applies (hp within
    // overdriveRange while not resting).
    if (state == UnitState::Skill || !(knock > 0) || damage <= abilities.unshake * maxParam.hp || overdrive)
        return false;
    // `direction` is the knock-back vector; `knock` the stun.
    mover->Knock(SafeNormalize(direction, -FacingToDirection(facing)),
                 IsFinite(direction) ? glm::length(direction) : 0.0f);
    // previousState is saved only on the first hit of a chain, so the unit returns to what it was
    // doing before the chain.
    if (!stunned) {
        previousState = state;
        if (state == UnitState::Rest)
            gauge = 0;
    }
    const float stun = stunTime;
    SetState(UnitState::Hit);
    // With 90 ms of stun left and a knock of 120, the new stun is max(90, 150) = 150. With 300
    // left and a knock of 60, it stays at 300.
    stunTime = std::max(stun, knock + stun / 3.0f);
    return false;
}

bool BattleUnit::DeathCheck(BattleField& field) {
    // gutsLife is a percent chance to survive at 1 hp.
    if (abilities.gutsLife > 0 && Rand() % 100 < abilities.gutsLife) {
        param.hp = 1;
        return false;
    }
    // A revive starts from 1 hp and adds revivePow of max hp and mp.
    if (revivesLeft > 0) {
        --revivesLeft;
        param.hp = 1;
        Heal(abilities.revivePow * maxParam.hp);
        AddMp(abilities.revivePow * maxParam.mp);
        if (state != UnitState::Skill)
            SetState(UnitState::Idle);
        if (logic)
            logic->Notify(*this, UnitLogic::Revived);
        return false;
    }
    // Real death: the effect starts, timers clear, walking stops, and the party and any logic are
    // told.
    param.hp = 0;
    field.Effects().StartDeath(*this, abilities.selfbomb.pow);
    SetState(UnitState::Dead);
    gauge = 0;
    stunTime = 0;
    hitTimer = 0;
    mover->Stop();
    if (party)
        party->MemberFell(field, *this);
    if (logic)
        logic->Notify(*this, UnitLogic::Died);
    return true;
}

} // namespace banneret
