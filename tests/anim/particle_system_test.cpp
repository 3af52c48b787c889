// The particle system, stepped by hand with the shared random source at its start: emission by rate and by
// burst, capacity, simulating ahead, the edges of life and age, the emitter's movement, the forces, and loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "anim/particle_fixture.h"

using lk::graphics::CParticleSystem;
using lk::graphics::Particle;

namespace
{
using ParticleSystemTest = lk::test::ParticleTest;

// A point emitter with fixed lives and no motion unless the attributes add some.
std::string Emitter(const std::string& more)
{
    return R"(emiter_type="2" life_time_min="1000" life_time_max="1000" max_life_particles="500" )" + more;
}

std::vector<uint16_t> Ages(const CParticleSystem& system)
{
    std::vector<uint16_t> ages;
    for (uint16_t i = 0; i < system.GetLiveCount(); ++i)
        ages.push_back(system.GetParticles()[i].age);
    std::sort(ages.begin(), ages.end());
    return ages;
}
} // namespace

TEST_F(ParticleSystemTest, SharedRandomSourceIsTheSixteenThousandEightHundredSevenGenerator)
{
    EXPECT_EQ(lk::graphics::DrawParticleRandom(), 3.0518509e-5f); // 7 x 16807 = 117649, bits 16 and up: 1
    EXPECT_EQ(lk::graphics::GetParticleRandomState(), 117649u);
    const float second = lk::graphics::DrawParticleRandom();
    EXPECT_EQ(second, 30171 * 3.0518509e-5f);
    lk::graphics::SetParticleRandomState(117649u);
    EXPECT_EQ(lk::graphics::DrawParticleRandom(), second);
    // Every system draws from the same state.
    auto a = Make(Emitter(R"(emission="1000" flags="2048")"));
    auto b = Make(Emitter(R"(emission="1000" flags="2048")"));
    lk::graphics::SetParticleRandomState(7);
    a->UpdateAndEmit(1);
    const uint32_t afterOne = lk::graphics::GetParticleRandomState();
    b->UpdateAndEmit(1);
    EXPECT_NE(lk::graphics::GetParticleRandomState(), afterOne);
}

TEST_F(ParticleSystemTest, RateEmissionCarriesItsRemainderAcrossSteps)
{
    auto system = Make(Emitter(R"(emission="10" flags="2048")"));
    for (int step = 0; step < 6; ++step)
        system->UpdateAndEmit(16);
    EXPECT_EQ(system->GetLiveCount(), 0u);
    EXPECT_FLOAT_EQ(system->GetEmissionRemainder(), 96.0f);
    system->UpdateAndEmit(16);
    EXPECT_EQ(system->GetLiveCount(), 1u);
    EXPECT_FLOAT_EQ(system->GetEmissionRemainder(), 12.0f);
    // The array is sized once for the maximum: 10 per second for 1.5 s of life.
    EXPECT_EQ(system->GetSettings().maxLiveParticles, 15);
    EXPECT_EQ(system->GetParticles().size(), 15u);
    for (int step = 0; step < 6; ++step)
        system->UpdateAndEmit(16);
    EXPECT_EQ(system->GetLiveCount(), 2u);

    // Emission switched off, or none: the remainder is dropped.
    system->GetSettings().flags |= lk::graphics::ParticleFlags::kEmissionOff;
    system->UpdateAndEmit(500);
    EXPECT_EQ(system->GetLiveCount(), 2u);
    EXPECT_EQ(system->GetEmissionRemainder(), 0.0f);
}

TEST_F(ParticleSystemTest, BurstFiresOncePerResetOrRearm)
{
    auto system = Make(Emitter(R"(emission="5" flags="4096")"));
    EXPECT_EQ(system->GetSettings().maxLiveParticles, 5);
    system->UpdateAndEmit(16);
    // Spread over the step: the i-th of n is i/n of the step old.
    EXPECT_EQ(Ages(*system), (std::vector<uint16_t>{0, 3, 6, 9, 12}));
    system->UpdateAndEmit(16);
    EXPECT_EQ(system->GetLiveCount(), 5u);
    EXPECT_FALSE(system->IsFinished());

    system->Reset();
    EXPECT_EQ(system->GetLiveCount(), 0u);
    EXPECT_EQ(system->GetAge(), 0u);
    system->UpdateAndEmit(0);
    EXPECT_EQ(system->GetLiveCount(), 5u);
    system->UpdateAndEmit(1001);
    EXPECT_EQ(system->GetLiveCount(), 0u);
    EXPECT_TRUE(system->IsFinished());
    EXPECT_TRUE(system->GetParticles().empty()); // the last death empties the array
    system->RearmBurst();
    system->UpdateAndEmit(16);
    EXPECT_EQ(system->GetLiveCount(), 5u);
    system->UpdateAndEmit(65536); // a step beyond what an age can count still ends every life
    EXPECT_EQ(system->GetLiveCount(), 0u);
}

TEST_F(ParticleSystemTest, CapacityFromEmissionAndLife)
{
    struct Case
    {
        const char* attributes;
        int32_t maximum;
        float factor;
        float raisedEmission; // then SetEmission with it
        int32_t raisedMaximum;
    };
    const Case cases[] = {
        {R"(flags="4096" emission="800" max_life_particles="1000")", 512, 1.0f, 900.0f, 512},
        {R"(flags="2048" emission="20" life_time_max="2000" max_life_particles="100")", 60, 3.0f, 40.0f, 120},
        {R"(flags="2048" emission="20" life_time_max="2000" max_life_particles="30")", 30, -1.0f, 40.0f, 30},
        // Not endless: the life counts at most as long as the system emits.
        {R"(emission="20" life_time_max="2000" system_life_time="1000" max_life_particles="100")", 30, 1.5f, 400.0f,
         512},
        {R"(flags="2048" emission="20" life_time_max="2000" max_life_particles="-5")", 512, -1.0f, 40.0f, 512},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto system = Make(c.attributes);
        EXPECT_EQ(system->GetSettings().maxLiveParticles, c.maximum);
        EXPECT_FLOAT_EQ(system->GetCapacityFactor(), c.factor);
        system->SetEmission(c.raisedEmission);
        EXPECT_EQ(system->GetSettings().maxLiveParticles, c.raisedMaximum);
        EXPECT_EQ(system->GetSettings().emission, c.raisedEmission);
        system->SetEmission(-1.0f);
        EXPECT_EQ(system->GetSettings().emission, 0.0f);
    }
}

TEST_F(ParticleSystemTest, SimulateAheadStepsAndMovesTheClock)
{
    // 25 per second: one particle every 40 ms, so the ages show the steps taken.
    auto system = Make(Emitter(R"(emission="25" flags="2048")"));
    system->GetClock()->m_Time = 1000;
    system->Simulate(100, 20); // five steps of 20
    EXPECT_EQ(Ages(*system), (std::vector<uint16_t>{20, 60}));
    EXPECT_EQ(system->GetClock()->m_Time, 1100);
    EXPECT_EQ(system->GetAge(), 100u);

    system->Reset();
    system->Simulate(50, 20); // 20, 20 and the rest, 10
    // The remainder of 20 ms left before the reset carries on: a particle at the first step, aged 20 and 10.
    EXPECT_EQ(Ages(*system), (std::vector<uint16_t>{30}));
    EXPECT_EQ(system->GetClock()->m_Time, 50);
    system->Simulate(0, 20);
    EXPECT_EQ(system->GetAge(), 50u);

    // Update takes the clock's frame delta; a paused clock steps nothing.
    system->GetClock()->m_Delta = 30;
    system->Update();
    EXPECT_EQ(system->GetAge(), 80u);
    EXPECT_EQ(system->SetPaused(true), 1u);
    EXPECT_TRUE(system->IsPaused());
    EXPECT_EQ(system->SetPaused(false), 0u);
}

TEST_F(ParticleSystemTest, AgeEqualToLifeIsAliveAndTheLastParticleFillsTheGap)
{
    auto system = Make(R"(emiter_type="2" emission="10" flags="2048" life_time_min="100" life_time_max="100")");
    system->SetMaxParticles(5);
    system->UpdateAndEmit(100); // A, age 0
    system->UpdateAndEmit(50);
    system->UpdateAndEmit(50); // A reaches its life; B is born
    ASSERT_EQ(system->GetLiveCount(), 2u);
    EXPECT_EQ(system->GetParticles()[0].age, 100);
    EXPECT_EQ(system->GetParticles()[1].age, 0);
    system->UpdateAndEmit(1);
    ASSERT_EQ(system->GetLiveCount(), 1u);
    EXPECT_EQ(system->GetParticles()[0].age, 1); // B moved into A's slot and was stepped in the same pass
}

TEST_F(ParticleSystemTest, LivesAreLimitedAndShortLivesHaveNoRates)
{
    auto longLived = Make(R"(emiter_type="2" emission="10" flags="2048" life_time_min="70000" life_time_max="70000" )"
                          R"(max_life_particles="5")");
    longLived->UpdateAndEmit(100);
    ASSERT_EQ(longLived->GetLiveCount(), 1u);
    EXPECT_EQ(longLived->GetParticles()[0].life, 65500);

    for (const char* life : {"0", "1"})
    {
        SCOPED_TRACE(life);
        auto brief = Make(std::string(R"(emiter_type="2" emission="1000" flags="2048" size="1 3 5 0 0" )") +
                          R"(spin="0 1 2 0 0" life_time_min=")" + life + R"(" life_time_max=")" + life + "\"");
        brief->SetMaxParticles(10);
        brief->UpdateAndEmit(1);
        ASSERT_GE(brief->GetLiveCount(), 1u);
        const Particle& p = brief->GetParticles()[0];
        for (float rate : {p.sizeRate[0], p.sizeRate[1], p.angleRate[0], p.angleRate[1]})
            EXPECT_TRUE(std::isfinite(rate));
        if (p.life == 0)
        {
            EXPECT_EQ(p.sizeRate[0], 0.0f);
        }
        brief->UpdateAndEmit(2);
        EXPECT_TRUE(std::isfinite(brief->GetParticles()[0].size));
    }
}

TEST_F(ParticleSystemTest, ValuesBeyondTheIntegersSaturate)
{
    // Numbers a damaged or careless asset may hold: an emission too large for a count, a negative life, an
    // emitter far beyond the range of a spawn point.
    auto system = Make(R"(emiter_type="2" emission="1e30" flags="2048" life_time_min="-5" life_time_max="1" )"
                       R"(max_life_particles="10" pos="1e20 -1e20")");
    EXPECT_EQ(system->GetSettings().maxLiveParticles, 10);
    EXPECT_EQ(system->GetCapacityFactor(), -1.0f);
    system->UpdateAndEmit(16); // a count beyond any integer: emission stops at the maximum
    ASSERT_EQ(system->GetLiveCount(), 10u);
    const Particle& p = system->GetParticles()[0];
    EXPECT_EQ(p.life, 0);
    EXPECT_EQ(p.spawnX, INT16_MAX);
    EXPECT_EQ(p.spawnY, INT16_MIN);
}

TEST_F(ParticleSystemTest, LimitedSystemFinishesAfterItsLifeAndItsLastParticle)
{
    auto limited = Make(R"(emiter_type="2" emission="100" system_life_time="100" life_time_min="50" )"
                        R"(life_time_max="50" max_life_particles="50")");
    limited->UpdateAndEmit(50);
    EXPECT_EQ(limited->GetLiveCount(), 5u);
    limited->UpdateAndEmit(50); // the system's life is over: no more emission; the first-born is 50 ms old
    EXPECT_EQ(limited->GetLiveCount(), 1u);
    EXPECT_FALSE(limited->IsFinished());
    limited->UpdateAndEmit(100);
    EXPECT_EQ(limited->GetLiveCount(), 0u);
    EXPECT_TRUE(limited->IsFinished());

    auto endless = Make(R"(flags="2048")");
    endless->UpdateAndEmit(100000);
    EXPECT_FALSE(endless->IsFinished());
}

TEST_F(ParticleSystemTest, ParticlesOfOneStepLieAlongTheEmittersPath)
{
    auto system = Make(Emitter(R"(emission="40" flags="2048")"));
    system->SetPosition(0, 0);
    system->SetPosition(100, 0);
    system->UpdateAndEmit(100);
    ASSERT_EQ(system->GetLiveCount(), 4u);
    const Particle& third = system->GetParticles()[2];
    EXPECT_EQ(third.age, 50);
    EXPECT_FLOAT_EQ(third.x, 50.0f);
    EXPECT_EQ(third.spawnX, 50);

    // Spawn points follow the emitter by whole units; particles follow it only when told to.
    system->SetPosition(110.7f, -3.0f);
    EXPECT_EQ(system->GetParticles()[2].spawnX, 60);
    EXPECT_EQ(system->GetParticles()[2].spawnY, -3);
    EXPECT_FLOAT_EQ(system->GetParticles()[2].x, 50.0f);
    system->GetSettings().flags |= lk::graphics::ParticleFlags::kMoveWithEmitter;
    system->SetPosition(120.7f, -3.0f);
    EXPECT_NEAR(system->GetParticles()[2].x, 60.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, RotationFollowsTheEmittersMotion)
{
    auto system = Make(Emitter(R"(flags="10240")")); // endless, rotate with movement
    struct Step
    {
        float x, y, rotation;
    };
    const float pi = std::numbers::pi_v<float>;
    const Step steps[] = {{0, 10, 0.0f}, {0, 0, pi}, {10, 0, -pi / 2}, {0, 0, pi / 2}, {0, 0, 0.0f}};
    for (const Step& s : steps)
    {
        system->SetPosition(s.x, s.y);
        EXPECT_NEAR(system->GetMovementRotation(), s.rotation, 1e-5f) << s.x << ", " << s.y;
    }
    // Without the flag emission forgets the rotation.
    system->SetPosition(10, 0);
    system->GetSettings().flags &= ~lk::graphics::ParticleFlags::kRotateWithMovement;
    system->Emit(0);
    EXPECT_EQ(system->GetMovementRotation(), 0.0f);
}

TEST_F(ParticleSystemTest, GravityAndWindMayDependOnSize)
{
    struct Case
    {
        int32_t flags;
        float size;
        float vx, vy; // after one second
    };
    // Gravity 10 along +y, wind 4 towards +x (direction 0).
    const Case cases[] = {
        {0, 2.0f, 0.0f, 10.0f},        {0x40000, 2.0f, 0.0f, 20.0f},  {0xC0000, 2.0f, 0.0f, 5.0f},
        {0x40000, 0.0f, 0.0f, 0.0f},   {0x100000, 2.0f, 4.0f, 10.0f}, {0x300000, 2.0f, 8.0f, 10.0f},
        {0x700000, 2.0f, 2.0f, 10.0f}, {0x300000, 0.0f, 0.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        const std::string size = std::to_string(c.size);
        auto system = Make(Emitter(R"(emission="1" grav_min="10" grav_max="10" wind_min="4" wind_max="4" )"
                                   R"(flags=")" +
                                   std::to_string(c.flags | 0x1000) + R"(" size=")" + size + " " + size + " " + size +
                                   R"( 0 0")"));
        system->UpdateAndEmit(0);
        ASSERT_EQ(system->GetLiveCount(), 1u);
        system->UpdateParticles(1000);
        const Particle& p = system->GetParticles()[0];
        EXPECT_NEAR(p.vx, c.vx, 1e-4f);
        EXPECT_NEAR(p.vy, c.vy, 1e-4f);
        EXPECT_NEAR(p.y, c.vy, 1e-4f); // moved with the new velocity
    }
}

TEST_F(ParticleSystemTest, RadialAndTangentialAccelerationAboutTheSpawnPoint)
{
    // A particle at rest on a point emitter at the origin.
    auto system = Make(Emitter(R"(emission="1" flags="4096" rad_acc_min="3" rad_acc_max="3" tang_acc_min="2" )"
                               R"(tang_acc_max="2")"));
    system->UpdateAndEmit(0);
    ASSERT_EQ(system->GetLiveCount(), 1u);
    // On its spawn point the direction is (0, 0): no acceleration.
    system->UpdateParticles(500);
    EXPECT_EQ(system->GetParticles()[0].vx, 0.0f);
    // The emitter moves away by (10, 0): the spawn point goes along, the particle stays, so it lies at -x of it.
    system->SetPosition(10, 0);
    system->UpdateParticles(500);
    ASSERT_EQ(system->GetLiveCount(), 1u);
    const Particle& p = system->GetParticles()[0];
    EXPECT_NEAR(p.vx, -1.5f, 1e-4f); // radial: away from the centre
    EXPECT_NEAR(p.vy, -1.0f, 1e-4f); // tangential: a quarter turn from it
}

TEST_F(ParticleSystemTest, LoadingFailuresAndDependencies)
{
    CParticleSystem system;
    EXPECT_FALSE(system.Load(""));
    EXPECT_FALSE(system.Load("nothing"));
    EXPECT_NE(Log().find("cannot load particle: nothing"), std::string::npos);
    EXPECT_EQ(system.GetSettings().emission, 0.0f); // the defaults stay

    ASSERT_EQ(AddAsset("sparks", R"(emission="25" tex_id="spark" wind_direction="1.5707964")"), lk::res::kOk);
    ASSERT_TRUE(system.Load("sparks"));
    EXPECT_NE(Log().find("texture not found: spark"), std::string::npos);
    EXPECT_EQ(system.GetTexture(), nullptr);
    EXPECT_NEAR(system.GetSettings().windVector[1], 1.0f, 1e-6f);
    EXPECT_EQ(system.GetSettings().name.ToStdString(), "sparks");
    std::vector<lk::String<char, 88>> names;
    EXPECT_EQ(system.CollectDependencies(names, ""), lk::res::kOk);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].ToStdString(), "spark");
    names.clear();
    EXPECT_EQ(lk::res::CParticlesFactory::GetInstance()->CollectDependencies(names, "sparks"), lk::res::kOk);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(lk::res::CParticlesFactory::GetInstance()->CollectDependencies(names, ""), lk::res::kNotAvailable);

    // A copy has its own clock on the same time line and the same particles.
    CParticleSystem timed(lk::core::GetTimeSystem()->CreateTimer());
    timed = system;
    EXPECT_EQ(timed.GetClock(), nullptr);
    CParticleSystem clocked(lk::core::GetTimeSystem()->CreateTimer());
    clocked.GetClock()->m_Time = 77;
    CParticleSystem copy(clocked);
    ASSERT_NE(copy.GetClock(), nullptr);
    EXPECT_NE(copy.GetClock(), clocked.GetClock());
    EXPECT_EQ(copy.GetClock()->m_Time, 77);
}

TEST_F(ParticleSystemTest, FactoryRefusesRepeatsAndKeepsStoredBlocksWhenPacking)
{
    lk::res::CParticlesFactory* factory = lk::res::CParticlesFactory::GetInstance();
    ASSERT_EQ(AddAsset("a", R"(emission="5" tex_id="t")"), lk::res::kOk);
    EXPECT_EQ(AddAsset("a", R"(emission="6")"), lk::res::kAlreadyPresent);
    EXPECT_EQ(factory->FindParticle("a")->emission, 5.0f);
    EXPECT_EQ(AddAsset("bad", R"(emission="5"><other a="1")"), lk::res::kBadData);
    EXPECT_FALSE(factory->IsLoaded("bad"));
    // Strings parsed from XML carry their hash, as stored blocks do.
    EXPECT_NE(factory->FindParticle("a")->textureId.GetCachedHash(), 0u);

    // An asset that is a stored block already is checked and packed as it is.
    uint8_t block[lk::graphics::kParticleSettingsSize];
    lk::graphics::WriteParticleSettings(*factory->FindParticle("a"), block);
    for (const size_t size : {sizeof(block), size_t{100}})
    {
        lk::res::CXmlAssetDesc* desc = factory->CreateAssetDesc("b", "en", "ParticlesSystem");
        desc->SetFile0("_b_b.xml");
        lk::res::AssetData data;
        ASSERT_TRUE(lk::fs::AllocateFileData(data.files[0], static_cast<uint32_t>(size)));
        std::memcpy(const_cast<uint8_t*>(data.files[0].data), block, size);
        data.count = 1;
        EXPECT_EQ(factory->PrepareDataForPackaginge(desc, &data, 0),
                  size == sizeof(block) ? lk::res::kOk : lk::res::kBadData);
        EXPECT_EQ(desc->GetFile0().ToStdString(), "_b_b.xml");
        EXPECT_EQ(data.files[0].size, size);
        (void)lk::fs::ReleaseFileData(&data.files[0]);
        lk::res::ReleaseAssetDesc(desc);
    }

    EXPECT_EQ(factory->ReleaseResource("a"), lk::res::kOk);
    EXPECT_EQ(factory->ReleaseResource("a"), lk::res::kInvalidAsset);
    EXPECT_EQ(factory->FindParticle("a"), nullptr);
}
