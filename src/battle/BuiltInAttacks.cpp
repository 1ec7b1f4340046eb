// The classes of the built-in attacks: each name's motion, numbers, look and sound.
#include <map>

#include "battle/AttackKinds.h"

namespace banneret {

namespace {

// Speeds below are multiples of this base: "ray" and "t" move at three times it, "hop" at a
// quarter.
constexpr float Speed = AttackObject::BuiltInSpeed;

// Sets the fields every built-in profile needs and marks it built in; all other fields keep the
// defaults of KindProfile, and the sound defaults to an empty string.
KindProfile Base(Motion motion, const char* look, float stun, const char* sound = "") {
    KindProfile p;
    p.motion = motion;
    p.look = look;
    p.stun = stun;
    p.sound = sound;
    p.builtIn = true;
    return p;
}

// Magic, once per unit, knocked away from the centre, stun from the power ("f" and its likes).
KindProfile Fiery(KindProfile p, float perPower) {
    p.magic = true;
    p.fromCentre = true;
    p.stunPerPower = perPower;
    return p;
}

// Spreading area attacks share stun 300 and knock 3; only look, range, speed, magic flag, sound
// and argb vary. Several entries name these as their follow, such as "b" and "roket" with "burst".
KindProfile Grow(const char* look, float range, float speed, bool magic, const char* sound, uint32_t argb) {
    KindProfile p = Base(Motion::Spread, look, 300, sound);
    p.range = range;
    p.speed = speed;
    p.magic = magic;
    p.knock = 3;
    p.argb = argb;
    return p;
}

// Linear attacks share range 12, stun 600 and twice the base speed; only look, sound, knock and
// the magic flag vary.
KindProfile Line(const char* look, const char* sound, float knock, bool magic) {
    KindProfile p = Base(Motion::Liner, look, 600, sound);
    p.range = 12;
    p.knock = knock;
    p.magic = magic;
    p.speed = Speed * 2;
    return p;
}

// Gives an empty look and zero stun, and names another table entry in follow. For example,
// "punish" follows "t" with shake 150 and count 8; the zero defaults leave those fields at zero.
KindProfile Through(Motion motion, const char* follow, float followRange = 0, float shake = 0,
                    int32_t count = 0) {
    KindProfile p = Base(motion, "", 0);
    p.follow = follow;
    p.followRange = followRange;
    p.shake = shake;
    p.count = count;
    return p;
}

// Later statements edit entries already inserted, such as the range of "a_rain" or the look of
// "dblaze", so the order of statements matters. The keys are string literals, so the string_view
// keys stay valid for the program's life.
std::map<std::string_view, KindProfile> Table() {
    std::map<std::string_view, KindProfile> t;
    t["k"] = Base(Motion::Straight, "knife", 750, "suka");
    {
        // Arrows have a base stun of 800 plus another 800 per unit of power.
        KindProfile p = Base(Motion::Arrow, "arrow", 800, "suka");
        p.stunPerPower = 800;
        t["a"] = p;
    }
    {
        KindProfile p = Base(Motion::Straight, "ray", 900);
        p.speed = Speed * 3;
        p.argb = 0xFFFFF0A0;
        t["ray"] = p;
    }
    // Fire becomes magic, is knocked away from the centre, and adds 200 stun per power on top of
    // its base of 200.
    t["f"] = Fiery(Base(Motion::Straight, "fire", 200, "fire"), 200);
    {
        KindProfile p = Base(Motion::Burst, "water", 200, "water");
        p.blastMax = 32;
        p.follow = "splash";
        t["w"] = p;
    }
    {
        // Passing 0 per power to Fiery gives ice the magic and centre flags while its stun stays
        // at the base of 200. It flies at three quarters of the base speed, with power factor 1.2.
        KindProfile p = Fiery(Base(Motion::Straight, "ice", 200, "frost"), 0);
        p.speed = Speed * 0.75f;
        p.powerFactor = 1.2f;
        t["i"] = p;
    }
    {
        KindProfile p = Base(Motion::Burst, "bomb", 200);
        p.speed = Speed * 0.5f;
        p.blastMax = 64;
        p.follow = "burst";
        t["b"] = p;
    }
    {
        KindProfile p = Fiery(Base(Motion::Drop, "thunder", 1200, "thunder"), 0);
        p.speed = Speed * 3;
        t["t"] = p;
    }
    t["s"] = Fiery(Base(Motion::Homing, "lightbit", 200, "suka"), 0);
    {
        // Shares the bomb look with "b" but is magic, slower (0.4 of base against 0.5), has a
        // smaller blast cap (48 against 64) and sets darkSubs.
        KindProfile p = Fiery(Base(Motion::Burst, "bomb", 200), 200);
        p.speed = Speed * 0.4f;
        p.blastMax = 48;
        p.darkSubs = true;
        t["d"] = p;
    }
    {
        KindProfile p = Base(Motion::Arrow, "arrow", 800, "suka");
        p.speed = Speed * 0.25f;
        p.knock = 6;
        p.range = 14;
        t["hop"] = p;
    }
    {
        KindProfile p = Base(Motion::Straight, "wblow", 750, "fire");
        p.speed = Speed * 1.5f;
        t["blow"] = p;
    }
    {
        KindProfile p = Base(Motion::Arrow, "drain", 800, "suka");
        p.stunPerPower = 800;
        p.argb = 0xFFC080FF;
        t["dshot"] = p;
    }
    {
        KindProfile p = Fiery(Base(Motion::Homing, "knife", 750, "suka"), 0);
        p.knock = 6;
        t["magswd"] = p;
    }
    {
        // Homes for 100 steps and names "burst" as its follow; "fenix" below homes for 150 and
        // also sets steer, range and size.
        KindProfile p = Base(Motion::Homing, "missile", 500, "fire");
        p.homingSteps = 100;
        p.follow = "burst";
        t["roket"] = p;
    }
    {
        KindProfile p = Fiery(Base(Motion::Homing, "fenix", 600, "suka"), 0);
        p.homingSteps = 150;
        p.steer = 0.125f;
        p.range = 24;
        p.size = 40;
        t["fenix"] = p;
    }
    {
        KindProfile p = Base(Motion::Burst, "bomb", 200);
        p.speed = Speed * 0.5f;
        p.blastMax = 80;
        p.follow = "burst";
        p.size = 20;
        t["ball"] = p;
    }
    {
        KindProfile p = Base(Motion::Drop, "rock", 200, "fire");
        p.range = 20;
        p.knock = 5;
        p.follow = "shockwave";
        p.size = 28;
        t["comet"] = p;
    }
    {
        KindProfile p = Base(Motion::Wobble, "feather", 400, "fire");
        p.speed = Speed * 0.75f;
        p.range = 10;
        t["feather"] = p;
    }
    t["burst"] = Grow("shock", 40, 8, true, "bomb", 0xFFFFC060);
    t["bwave"] = Grow("bshock", 64, 6, true, "bomb", 0xFF80C0FF);
    t["b_edge"] = Grow("edge", 32, 8, false, "swing", 0xFFFFFFFF);
    t["shockwave"] = Grow("shock", 80, 10, false, "bomb", 0xFFE0E0E0);
    t["b_flare"] = Grow("flare", 48, 8, true, "fire", 0xFFFF8040);
    t["wnoise"] = Grow("wflare", 56, 7, true, "water", 0xFF60A0FF);
    t["splash"] = Grow("splash", 40, 8, true, "water", 0xFF80C0FF);
    {
        // Same growth as the other spreads but with atTarget set; "dslash" below does the same and
        // lowers knock to 1.
        KindProfile p = Grow("moon", 36, 6, false, "swing", 0xFFFFFFC0);
        p.atTarget = true;
        t["halfmoon"] = p;
    }
    {
        KindProfile p = Grow("windbit", 28, 14, false, "swing", 0xFFC0FFC0);
        p.atTarget = true;
        p.knock = 1;
        t["dslash"] = p;
    }
    t["wind"] = Line("windbit", "fire", 4, false);
    t["beastshot"] = Line("gao", "gao", 6, false);
    t["hispirit"] = Line("gao", "kain", 3, true);
    t["iwasi"] = Line("iwasi", "gao", 2, false);
    {
        KindProfile p = Base(Motion::Mow, "sickle", 700, "swing");
        p.range = 40;
        p.ex = "-0.5/1";
        p.knock = 4;
        t["sickle"] = p;
    }
    {
        KindProfile p = Base(Motion::Field, "mist", 0, "heal");
        p.heal = true;
        p.range = 64;
        p.speed = 4;
        p.ex = "1000";
        p.argb = 0xA0A0FFA0;
        t["healmist"] = p;
    }
    // Names "blow" as its follow, while "blow" itself uses the look "wblow".
    t["wblow"] = Through(Motion::AllHit, "blow");
    t["a_rain"] = Through(Motion::Around, "a", 40);
    {
        KindProfile p = Through(Motion::Around, "i", 48);
        p.range = 48;
        t["d_rain"] = p;
    }
    // Sets a range of 40 on "a_rain" to match its follow range, as "d_rain" did inside its own
    // block.
    t["a_rain"].range = 40;
    // The three circle fires start the same: magic, 200 stun per power, range 12, base speed. The
    // next lines give "fcircle" a count of 8 and "dblaze" the "dark" look.
    for (const char* name : {"hellfire", "fcircle", "dblaze"}) {
        KindProfile p = Fiery(Base(Motion::Circle, "fire", 0, "fire"), 200);
        p.range = 12;
        p.speed = Speed;
        t[name] = p;
    }
    t["fcircle"].count = 8;
    t["dblaze"].look = "dark";
    t["c_burst"] = Through(Motion::Chain, "b");
    t["c_flare"] = Through(Motion::Chain, "f");
    t["punish"] = Through(Motion::RndHit, "t", 0, 150, 8);
    t["w_thrust"] = Through(Motion::RndHit, "i", 0, 100, 10);
    t["noah"] = Through(Motion::RndHit, "w", 0, 200, 6);
    // Follows "comet", whose own follow is "shockwave", so one "meteor" entry reaches three table
    // entries.
    t["meteor"] = Through(Motion::RndHit, "comet", 0, 250, 8);
    t["rndball"] = Through(Motion::RndHit, "ball", 0, 200, 6);
    t["adust"] = Through(Motion::RndHit, "b", 0, 120, 8);
    t["flamebird"] = Through(Motion::RndHit, "fenix", 0, 400, 3);
    t["runcher"] = Through(Motion::RndHit, "roket", 0, 150, 6);
    t["sdance"] = Through(Motion::MemHit, "k", 0, 120);
    t["blink"] = Through(Motion::MemHit, "ray", 0, 100);
    t["dblow"] = Through(Motion::Chain, "blow", 0, 150);
    // Four bit profiles start as magic "lightbit" with 200 stun per power and range 12. The lines
    // after change the looks of "soulburst" and "waterbit" and the argb of "blinkbit".
    for (const char* name : {"soulburst", "waterbit", "slb", "blinkbit"}) {
        KindProfile p = Fiery(Base(Motion::Bit, "lightbit", 0, "suka"), 200);
        p.range = 12;
        t[name] = p;
    }
    t["soulburst"].look = "spirit";
    t["waterbit"].look = "water";
    t["blinkbit"].argb = 0xC0FFFFFF;
    // Unlike other Through entries, whose look stays empty, "crimson" is given the look "triangle"
    // after naming "b_flare" as its follow.
    t["crimson"] = Through(Motion::Triangle, "b_flare");
    t["crimson"].look = "triangle";
    {
        // Empty look, with 1500 stun both as the base and per power.
        KindProfile p = Base(Motion::Genocide, "", 1500);
        p.stunPerPower = 1500;
        t["genocide"] = p;
    }
    // Carries only the Lottery motion, an empty look and zero stun.
    t["rnd"] = Base(Motion::Lottery, "", 0);
    {
        KindProfile p = Fiery(Base(Motion::Zigzag, "thunder", 1200, "thunder"), 0);
        p.speed = Speed * 2;
        t["lightning"] = p;
    }
    return t;
}

} // namespace

// An unknown name returns false and leaves out untouched; a found one is copied into out. The
// table is built on the first call, and a function-local static is initialised once even across
// threads.
bool BuiltInProfile(std::string_view name, KindProfile& out) {
    static const std::map<std::string_view, KindProfile> table = Table();
    auto it = table.find(name);
    if (it == table.end())
        return false;
    out = it->second;
    return true;
}

} // namespace banneret
